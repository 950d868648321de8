#pragma once
// Keys as the program's windows handle them: a key code and a shift state (0 none, 1 Shift,
// 2 Ctrl, 4 Alt, added together), as the windows' key handlers were written against.
//
// Codes in use: Enter 13, Ctrl+Enter 10, Backspace 127, Tab 9, Esc 27, Ins 22, Del 7,
// Ctrl+Del 147, F1 28, F2..F10 -1..-9, Ctrl+F2..Ctrl+F9 95..102, Home 1, End 6, Up 5, Down 24,
// Left 19, Right 4, PgUp 18, PgDn 3, Ctrl+Home 29, Ctrl+End 23, Ctrl+Up 141, Ctrl+Down 145,
// Ctrl+letter 1..26 (Ctrl+F 6, Ctrl+G 7, Ctrl+P 16); a printable character its Unicode value.
#include <QKeyEvent>

namespace ui {

namespace keys {
constexpr int Enter = 13, CtrlEnter = 10, Backspace = 127, Tab = 9, Esc = 27, Ins = 22, Del = 7, CtrlDel = 147;
constexpr int F1 = 28, F2 = -1, F3 = -2, F4 = -3, F5 = -4, F6 = -5, F7 = -6, F8 = -7, F9 = -8, F10 = -9;
constexpr int CtrlF2 = 95, CtrlF9 = 102;
constexpr int Home = 1, End = 6, Up = 5, Down = 24, Left = 19, Right = 4, PgUp = 18, PgDn = 3;
constexpr int CtrlHome = 29, CtrlEnd = 23, CtrlUp = 141, CtrlDown = 145;
constexpr int CtrlF = 6, CtrlG = 7, CtrlP = 16;
constexpr int ShiftNone = 0, ShiftShift = 1, ShiftCtrl = 2, ShiftAlt = 4;
} // namespace keys

struct KeyCode
{
    int code = 0;  // 0: a key with no code (a lone modifier)
    int shift = 0;
};

inline int shiftState(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier) s |= keys::ShiftShift;
    if (m & Qt::ControlModifier) s |= keys::ShiftCtrl;
    if (m & Qt::AltModifier) s |= keys::ShiftAlt;
    return s;
}

inline KeyCode keyCodeOf(const QKeyEvent* e)
{
    using namespace keys;
    const int shift = shiftState(e->modifiers());
    const bool ctrl = shift & ShiftCtrl;
    const int k = e->key();
    auto make = [shift](int code) { return KeyCode{code, shift}; };
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return make(ctrl ? CtrlEnter : Enter);
    case Qt::Key_Backspace: return make(Backspace);
    case Qt::Key_Tab: return make(Tab);
    case Qt::Key_Backtab: return make(Tab);
    case Qt::Key_Escape: return make(Esc);
    case Qt::Key_Insert: return make(Ins);
    case Qt::Key_Delete: return make(ctrl ? CtrlDel : Del);
    case Qt::Key_F1: return make(F1);
    case Qt::Key_Home: return make(ctrl ? CtrlHome : Home);
    case Qt::Key_End: return make(ctrl ? CtrlEnd : End);
    case Qt::Key_Up: return make(ctrl ? CtrlUp : Up);
    case Qt::Key_Down: return make(ctrl ? CtrlDown : Down);
    case Qt::Key_Left: return make(Left);
    case Qt::Key_Right: return make(Right);
    case Qt::Key_PageUp: return make(PgUp);
    case Qt::Key_PageDown: return make(PgDn);
    default: break;
    }
    if (k >= Qt::Key_F2 && k <= Qt::Key_F10) {
        const int n = k - Qt::Key_F1 + 1; // 2..10
        if (ctrl && n <= 9) return make(CtrlF2 + n - 2);
        return make(-(n - 1));
    }
    if (ctrl && k >= Qt::Key_A && k <= Qt::Key_Z) return make(k - Qt::Key_A + 1);
    const QString t = e->text();
    if (!t.isEmpty() && t.at(0).isPrint()) return make(t.at(0).unicode());
    return KeyCode{0, shift};
}

} // namespace ui
