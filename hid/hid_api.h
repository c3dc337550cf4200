/* The HID access layer: the hidapi 0.10.1 interface plus the updater's own
 * extensions. The executable exports all 25 functions by these names. This
 * header replaces the system hidapi.h for the updater's code (their hid_open
 * signatures differ); only the hidraw backend includes the system header. */
#ifndef ZORVIK_HID_API_H
#define ZORVIK_HID_API_H

#include <stddef.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HID_API_EXPORT __attribute__((visibility("default")))

struct hid_device_;
typedef struct hid_device_ hid_device;

/* Same layout as hidapi's entry; the three strings are always null here. */
struct hid_device_info {
    char* path;
    unsigned short vendor_id;
    unsigned short product_id;
    wchar_t* serial_number;
    unsigned short release_number;
    wchar_t* manufacturer_string;
    wchar_t* product_string;
    unsigned short usage_page;
    unsigned short usage;
    int interface_number;
    struct hid_device_info* next;
};

int HID_API_EXPORT hid_init(void);
int HID_API_EXPORT hid_exit(void);
struct hid_device_info HID_API_EXPORT* hid_enumerate(unsigned short vendor_id,
                                                     unsigned short product_id);
void HID_API_EXPORT hid_free_enumeration(struct hid_device_info* devs);
hid_device HID_API_EXPORT* hid_open(unsigned short vendor_id, unsigned short product_id,
                                    const wchar_t* serial_number, const char* path_substring);
hid_device HID_API_EXPORT* hid_open_path(const char* path);
int HID_API_EXPORT hid_write(hid_device* dev, const unsigned char* data, size_t length);
int HID_API_EXPORT hid_read_timeout(hid_device* dev, unsigned char* data, size_t length,
                                    int milliseconds);
int HID_API_EXPORT hid_read(hid_device* dev, unsigned char* data, size_t length);
int HID_API_EXPORT hid_set_nonblocking(hid_device* dev, int nonblock);
int HID_API_EXPORT hid_send_feature_report(hid_device* dev, const unsigned char* data,
                                           size_t length);
int HID_API_EXPORT hid_get_feature_report(hid_device* dev, unsigned char* data, size_t length);
int HID_API_EXPORT hid_get_input_report(hid_device* dev, unsigned char* data, size_t length);
void HID_API_EXPORT hid_close(hid_device* dev);
int HID_API_EXPORT hid_get_manufacturer_string(hid_device* dev, wchar_t* string, size_t maxlen);
int HID_API_EXPORT hid_get_product_string(hid_device* dev, wchar_t* string, size_t maxlen);
int HID_API_EXPORT hid_get_serial_number_string(hid_device* dev, wchar_t* string, size_t maxlen);
int HID_API_EXPORT hid_get_indexed_string(hid_device* dev, int string_index, wchar_t* string,
                                          size_t maxlen);
const wchar_t HID_API_EXPORT* hid_error(hid_device* dev);

struct hid_api_version {
    int major;
    int minor;
    int patch;
};
const struct hid_api_version HID_API_EXPORT* hid_version(void);
const char HID_API_EXPORT* hid_version_str(void);

/* The updater's own functions. */
int HID_API_EXPORT hid_enum_count(unsigned short vendor_id, unsigned short product_id,
                                  const wchar_t* serial_number, const char* path_substring);
hid_device HID_API_EXPORT* hid_open2(unsigned short vendor_id, unsigned short product_id,
                                     const wchar_t* serial_number, const char* path_substring,
                                     const char* path_substring2);
hid_device HID_API_EXPORT* hid_open_with_ret(unsigned short vendor_id, unsigned short product_id,
                                             const wchar_t* serial_number,
                                             const char* path_substring,
                                             unsigned short* release_number_out, char* path_out);
/* device_handle is the platform handle of an open device: its file
 * descriptor. -1 gives 0 and writes nothing. */
int HID_API_EXPORT hid_get_release_num(int device_handle, unsigned short* vendor_id,
                                       unsigned short* product_id,
                                       unsigned short* release_number);

#ifdef __cplusplus
}
#endif

#endif
