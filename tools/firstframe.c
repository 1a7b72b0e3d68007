/* Watches for the main window to become viewable on the X screen and grabs its pixels at once,
 * again and again, printing how many sampled pixels are black in each grab: the frames a user
 * sees before the program's first paint reaches the screen.
 *
 *   cc -O1 -o firstframe tools/firstframe.c -lX11
 *   ./firstframe & ./build/ProjetoZelbrik.exe     (on a display with a window manager)
 *
 * W and H in the environment give another window size than the main window's 408 x 273. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int ignore_errors(Display *d, XErrorEvent *e)
{
    (void)d;
    (void)e;
    return 0;
}

/* A named window of the wanted size, a few levels under `w` (a window manager reparents). */
static Window find(Display *d, Window w, int depth, int width, int height)
{
    Window root, parent, *kids = NULL, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; i++) {
        XWindowAttributes a;
        char *name = NULL;
        if (XGetWindowAttributes(d, kids[i], &a) && a.width == width && a.height == height &&
            XFetchName(d, kids[i], &name) && name) {
            found = kids[i];
            XFree(name);
        }
        if (!found && depth < 3) found = find(d, kids[i], depth + 1, width, height);
    }
    if (kids) XFree(kids);
    return found;
}

int main(void)
{
    const int width = getenv("W") ? atoi(getenv("W")) : 408, height = getenv("H") ? atoi(getenv("H")) : 273;
    Display *d = XOpenDisplay(NULL);
    if (!d) return 2;
    XSetErrorHandler(ignore_errors);
    const double start = now_ms();
    Window w = 0;
    while (!(w = find(d, DefaultRootWindow(d), 0, width, height)))
        if (now_ms() - start > 20000) return 1;
    double viewable = 0;
    for (;;) {
        XWindowAttributes a;
        if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable) {
            viewable = now_ms();
            break;
        }
        if (now_ms() - start > 20000) return 1;
    }
    for (int i = 0; i < 40; i++) {
        XImage *im = XGetImage(d, w, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!im) continue;
        long black = 0, all = 0;
        for (int y = 0; y < height; y += 3)
            for (int x = 0; x < width; x += 3, all++)
                if (XGetPixel(im, x, y) == 0) black++;
        printf("%6.1f ms after it became viewable: %ld of %ld sampled pixels black\n", now_ms() - viewable, black, all);
        XDestroyImage(im);
    }
    return 0;
}
