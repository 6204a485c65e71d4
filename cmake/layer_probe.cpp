// Compiled by the layer tests with one header named by LAYER_PROBE: builds
// where that header is in the layer's reach, and fails where it is not.
#include LAYER_PROBE

int main() { return 0; }
