/* Starts a program and times it to its first top-level window mapped on the X screen, then reads
 * the peak memory of its process tree and closes it as a window manager would (WM_DELETE_WINDOW),
 * ending it by signal only if it does not go.
 *
 *   mapwait [-n NAME] [-s SETTLE_MS] [-t TIMEOUT_MS] [-v] -- PROGRAM [ARGS...]
 *
 * Prints one line of key=value pairs: shown_ms, vmhwm_kb, rssanon_kb, processes, closed.
 * Native X client: it watches the root window, so it sees the window when the X server maps it,
 * whatever the program does to paint it. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static long window_pid(Display *d, Window w)
{
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = NULL;
    long pid = -1;
    Atom atom = XInternAtom(d, "_NET_WM_PID", False);
    if (XGetWindowProperty(d, w, atom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after, &data) ==
            Success && data && n == 1 && format == 32)
        pid = (long)*(unsigned long *)data;
    if (data) XFree(data);
    return pid;
}

static void window_name(Display *d, Window w, char *out, size_t size)
{
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char *data = NULL;
    out[0] = 0;
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom net = XInternAtom(d, "_NET_WM_NAME", False);
    if (XGetWindowProperty(d, w, net, 0, 256, False, utf8, &type, &format, &n, &after, &data) == Success &&
            data && n) {
        snprintf(out, size, "%s", (char *)data);
    } else {
        char *name = NULL;
        if (XFetchName(d, w, &name) && name) {
            snprintf(out, size, "%s", name);
            XFree(name);
        }
    }
    if (data) XFree(data);
}

/* Peak and anonymous resident memory of pid and all its descendants, from /proc. */
static void tree_memory(pid_t root, long *hwm, long *anon, int *count)
{
    pid_t pids[4096], parents[4096];
    int n = 0;
    DIR *dir = opendir("/proc");
    struct dirent *e;
    while (dir && (e = readdir(dir)) && n < 4096) {
        char path[300], buf[1024];
        pid_t pid = (pid_t)atoi(e->d_name);
        if (pid <= 0) continue;
        snprintf(path, sizeof path, "/proc/%d/stat", pid);
        FILE *f = fopen(path, "r");
        if (!f) continue;
        size_t len = fread(buf, 1, sizeof buf - 1, f);
        fclose(f);
        buf[len] = 0;
        char *close = strrchr(buf, ')');
        int ppid = 0;
        char state;
        if (close && sscanf(close + 1, " %c %d", &state, &ppid) == 2) {
            pids[n] = pid;
            parents[n] = ppid;
            n++;
        }
    }
    if (dir) closedir(dir);

    pid_t tree[4096];
    int t = 0;
    tree[t++] = root;
    for (int i = 0; i < t; i++)
        for (int j = 0; j < n; j++)
            if (parents[j] == tree[i] && t < 4096) tree[t++] = pids[j];

    *hwm = *anon = 0;
    *count = 0;
    for (int i = 0; i < t; i++) {
        char path[64], line[256];
        snprintf(path, sizeof path, "/proc/%d/status", tree[i]);
        FILE *f = fopen(path, "r");
        if (!f) continue;
        (*count)++;
        while (fgets(line, sizeof line, f)) {
            long v;
            if (sscanf(line, "VmHWM: %ld", &v) == 1) *hwm += v;
            if (sscanf(line, "RssAnon: %ld", &v) == 1) *anon += v;
        }
        fclose(f);
    }
}

static int wait_exit(pid_t pid, double ms)
{
    double end = now_ms() + ms;
    int status;
    while (now_ms() < end) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) return 1;
        usleep(5000);
    }
    return 0;
}

int main(int argc, char **argv)
{
    const char *name = NULL;
    int settle = 1000, timeout = 30000, verbose = 0, opt;
    while ((opt = getopt(argc, argv, "+n:s:t:v")) != -1) {
        switch (opt) {
        case 'n': name = optarg; break;
        case 's': settle = atoi(optarg); break;
        case 't': timeout = atoi(optarg); break;
        case 'v': verbose = 1; break;
        default: return 64;
        }
    }
    if (optind < argc && strcmp(argv[optind], "--") == 0) optind++;
    if (optind >= argc) {
        fprintf(stderr, "usage: mapwait [-n NAME] [-s SETTLE_MS] [-t TIMEOUT_MS] [-v] -- PROGRAM [ARGS...]\n");
        return 64;
    }

    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "mapwait: cannot open the display\n");
        return 69;
    }
    Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, False);

    double t0 = now_ms();
    pid_t child = fork();
    if (child < 0) return 71;
    if (child == 0) {
        /* Wine's helper processes inherit these; keep them off the caller's pipes. */
        int null = open("/dev/null", O_RDWR);
        if (null >= 0 && !verbose) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        close(ConnectionNumber(d));
        execvp(argv[optind], argv + optind);
        _exit(127);
    }

    Window shown = 0;
    double t1 = 0;
    char title[512] = "";
    while (!shown) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type != MapNotify || ev.xmap.event != root) continue;
            Window w = ev.xmap.window;
            double at = now_ms();
            long pid = window_pid(d, w);
            char wname[512];
            window_name(d, w, wname, sizeof wname);
            XWindowAttributes a;
            int width = 0, height = 0;
            if (XGetWindowAttributes(d, w, &a)) {
                width = a.width;
                height = a.height;
            }
            if (verbose)
                fprintf(stderr, "mapwait: %.1f ms map 0x%lx pid %ld %dx%d \"%s\"\n", at - t0, w, pid, width,
                        height, wname);
            if (pid >= 0 && pid != child) continue;
            if (name && strcmp(name, wname) != 0) continue;
            if (width <= 1 || height <= 1) continue;
            shown = w;
            t1 = at;
            snprintf(title, sizeof title, "%s", wname);
            break;
        }
        if (shown) break;
        int status;
        if (waitpid(child, &status, WNOHANG) == child) {
            fprintf(stderr, "mapwait: the program ended before it showed a window\n");
            printf("shown_ms=none closed=exited\n");
            return 2;
        }
        if (now_ms() - t0 > timeout) {
            fprintf(stderr, "mapwait: no window within %d ms\n", timeout);
            kill(child, SIGKILL);
            wait_exit(child, 5000);
            printf("shown_ms=none closed=timeout\n");
            return 3;
        }
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 5);
    }

    usleep((useconds_t)settle * 1000);
    long hwm, anon;
    int count;
    tree_memory(child, &hwm, &anon, &count);

    /* Close as a window manager would; a program that ignores it is ended by signal. */
    const char *closed = "clean";
    XEvent msg;
    memset(&msg, 0, sizeof msg);
    msg.xclient.type = ClientMessage;
    msg.xclient.window = shown;
    msg.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    msg.xclient.format = 32;
    msg.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    msg.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, shown, False, NoEventMask, &msg);
    XFlush(d);
    if (!wait_exit(child, 5000)) {
        closed = "term";
        kill(child, SIGTERM);
        if (!wait_exit(child, 3000)) {
            closed = "kill";
            kill(child, SIGKILL);
            wait_exit(child, 3000);
        }
    }
    printf("shown_ms=%.1f vmhwm_kb=%ld rssanon_kb=%ld processes=%d closed=%s title=\"%s\"\n", t1 - t0, hwm, anon,
           count, closed, title);
    XCloseDisplay(d);
    return 0;
}
