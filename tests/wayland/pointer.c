/* A mouse for a Wayland compositor that has none: a virtual pointer device
 * (the wlroots virtual pointer protocol, which sway offers) added to the
 * compositor's seat, so clients get their pointer events from the compositor
 * as from a real mouse. Driven a line at a time from stdin:
 *
 *   move X Y W H   put the pointer at X,Y of a W x H layout (absolute)
 *   press          press the left button
 *   release        let it go
 *
 * Each line is answered with "ok" once the compositor has taken it (or with
 * "error ..." for a line it does not know). The device lives until stdin
 * ends, so a client keeps its pointer between commands.
 * usage: wayland-pointer   (WAYLAND_DISPLAY and XDG_RUNTIME_DIR as for any client)
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <wayland-client.h>

/* The two interfaces of the protocol, written out as wayland-scanner would
 * make them from its description (zwlr_virtual_pointer_unstable_v1, version 1):
 * the request order and signatures are the wire format. */
extern const struct wl_interface zwlr_virtual_pointer_v1_interface;

static const struct wl_interface* create_types[] = {&wl_seat_interface, &zwlr_virtual_pointer_v1_interface};
static const struct wl_interface* no_types[] = {NULL, NULL, NULL, NULL, NULL};

static const struct wl_message manager_requests[] = {
    {"create_virtual_pointer", "?on", create_types},
    {"destroy", "", no_types},
};

static const struct wl_interface manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, manager_requests, 0, NULL,
};

static const struct wl_message pointer_requests[] = {
    {"motion", "uff", no_types},
    {"motion_absolute", "uuuuu", no_types},
    {"button", "uuu", no_types},
    {"axis", "uuf", no_types},
    {"frame", "", no_types},
    {"axis_source", "u", no_types},
    {"axis_stop", "uu", no_types},
    {"axis_discrete", "uufi", no_types},
    {"destroy", "", no_types},
};

const struct wl_interface zwlr_virtual_pointer_v1_interface = {
    "zwlr_virtual_pointer_v1", 1, 9, pointer_requests, 0, NULL,
};

enum { request_motion_absolute = 1, request_button = 2, request_frame = 4, request_destroy = 8 };
enum { left_button = 0x110 }; /* BTN_LEFT */

static struct wl_seat* seat;
static struct wl_proxy* manager;

static void global_added(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version) {
    (void)data;
    (void)version;
    if (strcmp(interface, "wl_seat") == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
    else if (strcmp(interface, manager_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &manager_interface, 1);
}

static void global_removed(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

static uint32_t now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint32_t)(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "wayland-pointer: cannot connect to the Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "wayland-pointer: the compositor offers no virtual pointers\n");
        return 1;
    }
    struct wl_proxy* pointer = wl_proxy_marshal_constructor(manager, 0, &zwlr_virtual_pointer_v1_interface, seat, NULL);
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "wayland-pointer: the compositor refused the pointer\n");
        return 1;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    printf("ready\n");

    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        unsigned x, y, w, h;
        if (sscanf(line, "move %u %u %u %u", &x, &y, &w, &h) == 4) {
            wl_proxy_marshal(pointer, request_motion_absolute, now_ms(), x, y, w, h);
        } else if (strncmp(line, "press", 5) == 0 || strncmp(line, "release", 7) == 0) {
            wl_proxy_marshal(pointer, request_button, now_ms(), (uint32_t)left_button, line[0] == 'p' ? 1u : 0u);
        } else {
            printf("error: not a command: %s", line);
            continue;
        }
        wl_proxy_marshal(pointer, request_frame);
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "wayland-pointer: the display connection broke\n");
            return 1;
        }
        printf("ok\n");
    }
    wl_proxy_marshal(pointer, request_destroy);
    wl_proxy_destroy(pointer);
    wl_proxy_marshal(manager, 1); /* destroy */
    wl_proxy_destroy(manager);
    if (seat) wl_seat_destroy(seat);
    wl_registry_destroy(registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
