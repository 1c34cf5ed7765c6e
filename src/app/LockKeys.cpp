/*
 * Reads the three lock indicators by name from the X server, and gives up on the whole answer when
 * one of them cannot be read.
 */
#include "app/LockKeys.h"

#include <QGuiApplication>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace gemmary {
namespace {

bool Indicator(Display* display, const char* name, bool& on)
{
    // True asks for an existing atom without creating one. None then means that no client or
    // keyboard map has used the name.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None)
        return false;
    Bool state = False;
    if (!XkbGetNamedIndicator(display, atom, nullptr, &state, nullptr, nullptr))
        return false;
    on = state;
    return true;
}

} // namespace

std::optional<LockKeyState> QueryLockKeys()
{
    // Null without an application or on another platform plugin, which ends in nullopt.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    LockKeyState state;
    if (!Indicator(display, "Caps Lock", state.capsLock) || !Indicator(display, "Num Lock", state.numLock) ||
        !Indicator(display, "Scroll Lock", state.scrollLock))
        return std::nullopt;
    return state;
}

} // namespace gemmary
