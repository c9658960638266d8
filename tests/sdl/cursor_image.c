/* Prints the shape of the pointer the X server shows now, as
 * "WIDTHxHEIGHT CHECKSUM": the real-window tests tell the arrow from the
 * hand by it, without knowing which cursor theme (or none) drew them.
 * usage: cursor_image   (DISPLAY set) */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fputs("cursor_image: cannot open the display\n", stderr);
        return 1;
    }
    int event_base = 0, error_base = 0;
    if (!XFixesQueryExtension(display, &event_base, &error_base)) {
        fputs("cursor_image: the server has no XFIXES\n", stderr);
        return 1;
    }
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) {
        fputs("cursor_image: no cursor image\n", stderr);
        return 1;
    }
    unsigned long sum = 0;
    for (unsigned long i = 0; i < (unsigned long)image->width * image->height; ++i)
        sum = sum * 31 + (image->pixels[i] & 0xffffffffUL);
    printf("%ux%u %08lx\n", image->width, image->height, sum & 0xffffffffUL);
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
