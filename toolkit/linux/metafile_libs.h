// The functions the metafile decoder takes from libuemf, libemf2svg, GLib,
// cairo and librsvg, found in those libraries on the first metafile
// (toolkit/linux/libraries.h says why they are not linked).
#pragma once

#include <cairo.h>
#include <emf2svg.h>
#include <librsvg/rsvg.h>
#include <uemf.h>
#include <uemf_safe.h>

#include <string>

#include "toolkit/linux/libraries.h"

namespace skarvel::media_detail {

// Record checks, and the record writers of a WMF rewritten as an EMF.
#define SKARVEL_UEMF_FUNCTIONS(X)                                                                               \
    X(U_emf_record_safe) X(point32_set) X(sizel_set) X(logpen_set) X(logbrush_set)             \
    X(logfont_set) X(logfont_panose_set) X(emrtext_set) X(U_EMRHEADER_set) X(U_EMRSELECTOBJECT_set)             \
    X(U_EMRDELETEOBJECT_set) X(U_EMRCREATEPEN_set) X(U_EMRCREATEBRUSHINDIRECT_set)                              \
    X(U_EMREXTCREATEFONTINDIRECTW_set) X(U_EMRSAVEDC_set) X(U_EMRRESTOREDC_set) X(U_EMRSETBKCOLOR_set)          \
    X(U_EMRSETTEXTCOLOR_set) X(U_EMRSETBKMODE_set) X(U_EMRSETROP2_set) X(U_EMRSETPOLYFILLMODE_set)              \
    X(U_EMRSETTEXTALIGN_set) X(U_EMRSETSTRETCHBLTMODE_set) X(U_EMRINTERSECTCLIPRECT_set)                        \
    X(U_EMREXCLUDECLIPRECT_set) X(U_EMRMOVETOEX_set) X(U_EMRLINETO_set) X(U_EMRPOLYLINE_set)                    \
    X(U_EMRPOLYGON_set) X(U_EMRPOLYPOLYGON_set) X(U_EMRRECTANGLE_set) X(U_EMRROUNDRECT_set) X(U_EMRELLIPSE_set) \
    X(U_EMRARC_set) X(U_EMRCHORD_set) X(U_EMRPIE_set) X(U_EMRSETPIXELV_set) X(U_EMREXTTEXTOUTW_set)
#define SKARVEL_EMF2SVG_FUNCTIONS(X) X(emf2svg)
#define SKARVEL_GLIB_FUNCTIONS(X) X(g_error_free)
#define SKARVEL_GOBJECT_FUNCTIONS(X) X(g_object_unref)
#define SKARVEL_CAIRO_FUNCTIONS(X)                                                                 \
    X(cairo_image_surface_create_for_data) X(cairo_surface_finish) X(cairo_surface_destroy)        \
    X(cairo_create) X(cairo_destroy) X(cairo_scale)
#define SKARVEL_RSVG_FUNCTIONS(X) \
    X(rsvg_handle_new_from_data) X(rsvg_handle_get_intrinsic_size_in_pixels) X(rsvg_handle_render_document)

struct MetafileLibraries {
    SKARVEL_UEMF_FUNCTIONS(SKARVEL_LIBRARY_MEMBER)
    SKARVEL_EMF2SVG_FUNCTIONS(SKARVEL_LIBRARY_MEMBER)
    SKARVEL_GLIB_FUNCTIONS(SKARVEL_LIBRARY_MEMBER)
    SKARVEL_GOBJECT_FUNCTIONS(SKARVEL_LIBRARY_MEMBER)
    SKARVEL_CAIRO_FUNCTIONS(SKARVEL_LIBRARY_MEMBER)
    SKARVEL_RSVG_FUNCTIONS(SKARVEL_LIBRARY_MEMBER)
};

// The libraries, opened on the first call. Throws PictureError naming `file`
// when one of them is missing, and tries again on the next call.
const MetafileLibraries& metafile_libraries(const std::string& file);

}  // namespace skarvel::media_detail
