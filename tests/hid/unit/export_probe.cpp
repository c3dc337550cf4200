// A stand-in for the product executable: links the layer over the system
// hidapi-hidraw and exports the hid_* names as the product does. Run as
// "export_probe open <path>", it opens the path through the exported layer
// and prints "<opened> <hid_last_open_error()>".
#include <cstdio>
#include <cstring>

#include "hid/hid_api.h"
#include "hid/hid_internal.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "open") == 0) {
        hid_device* device = hid_open_path(argv[2]);
        std::printf("%d %d\n", device ? 1 : 0, hid_last_open_error());
        hid_close(device);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "enumerate") == 0) {
        int count = 0;
        hid_device_info* list = hid_enumerate(0, 0);
        for (hid_device_info* e = list; e; e = e->next) ++count;
        hid_free_enumeration(list);
        std::printf("%d\n", count);
        return 0;
    }
    std::fprintf(stderr, "usage: %s open <path> | enumerate\n", argv[0]);
    return 2;
}
