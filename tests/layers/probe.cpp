// Compiled with one layer's include roots and definitions: includes the header the case names.
#include QZ_PROBE_HEADER

int qz_layer_probe;
