#pragma once

class QWidget;

namespace hf {

// How the window manager may treat a window of the program.
enum class WindowMoves { Allowed, Refused };

// Asks the window manager for a window without a title bar's minimise, maximise and close
// buttons, and without moving when `moves` is Refused. On X11 this replaces the toolkit's
// Motif hints, which name only the functions and leave every decoration to the manager:
// decorations are the border alone (managers that draw buttons whenever a title is asked for
// then draw none), functions are moving at most. Elsewhere it does nothing.
void applyWindowHints(QWidget* window, WindowMoves moves);

}  // namespace hf
