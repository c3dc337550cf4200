// What the layer offers the updater beyond the exported names.
#pragma once

#include <cstddef>

#include "hid/hid_api.h"

// errno of the calling thread's last failed hid_open_path (EACCES when the
// node exists but the user may not open it), 0 after a successful open.
int hid_last_open_error();
// The platform handle (file descriptor) of an open device, -1 if none.
int hid_platform_handle(hid_device* device);
// The USB port path ("1-1.2") of a device opened from node `path`,
// NUL-terminated into `out` of `size` bytes; false, and `out` empty, when it
// has none.
bool hid_port_path(hid_device* device, const char* path, char* out, size_t size);
// The same for node `path`, without opening it.
bool hid_node_port_path(const char* path, char* out, size_t size);
