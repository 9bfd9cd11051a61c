/*
 * Sets the _MOTIF_WM_HINTS property of a window directly over the xcb connection that Qt's X11
 * native interface exposes, asking for a border as the only decoration and moving as the only
 * function, or no function at all. Without a Qt application, an X11 interface, a connection or a
 * window, or when the atom comes back as none, nothing is sent.
 */
#include "shell/window_hints.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace hf {
namespace {

// The Motif window manager hints: flags, functions, decorations, input mode, status.
constexpr std::uint32_t kHintsFunctions = 1u << 0;
constexpr std::uint32_t kHintsDecorations = 1u << 1;
// These two are bits of the functions word and the decorations word, not of the flags word, which
// is why they share values with the flag bits above.
constexpr std::uint32_t kFunctionMove = 1u << 2;
constexpr std::uint32_t kDecorationBorder = 1u << 1;

// Blocks until the server answers. An only_if_exists of 0 lets the server create the atom when it
// is missing, and a failed request gives XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

}  // namespace

void applyWindowHints(QWidget* window, WindowMoves moves) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!window || !x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t hints = internAtom(connection, "_MOTIF_WM_HINTS");
    if (hints == XCB_ATOM_NONE) return;
    // Five 32-bit words in Motif order. The flags say functions and decorations are given,
    // functions is move or nothing, decorations is the border alone, and input mode and status
    // stay 0.
    const std::array<std::uint32_t, 5> value = {kHintsFunctions | kHintsDecorations,
                                                moves == WindowMoves::Allowed ? kFunctionMove : 0u, kDecorationBorder,
                                                0, 0};
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Replace mode overwrites whatever hints the toolkit had set, with the hints atom as the
    // property's type, in 32-bit format.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, hints, hints, 32, value.size(), value.data());
    xcb_flush(connection);
}

}  // namespace hf
