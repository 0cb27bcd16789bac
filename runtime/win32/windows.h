// The subset of the Win32 API that the program uses, with the documented
// numeric values, structure layouts and calling shapes.
#pragma once

#include "runtime/com/unknwn.h"

// Handles are opaque pointers, distinct types as with STRICT.
#define EMBER_DECLARE_HANDLE(name) \
  struct name##__ {                \
    int unused;                    \
  };                               \
  typedef struct name##__* name
// Each handle macro gives its own pointer type (STRICT style). Passing an HDC where an HWND is
// expected does not compile, though every handle is only an address underneath.
EMBER_DECLARE_HANDLE(HWND);
EMBER_DECLARE_HANDLE(HINSTANCE);
EMBER_DECLARE_HANDLE(HICON);
EMBER_DECLARE_HANDLE(HBRUSH);
EMBER_DECLARE_HANDLE(HMENU);
EMBER_DECLARE_HANDLE(HDC);
EMBER_DECLARE_HANDLE(HBITMAP);
EMBER_DECLARE_HANDLE(HMONITOR);
#undef EMBER_DECLARE_HANDLE
// HCURSOR is the same type as HICON, and HMODULE the same as HINSTANCE, so values of one pair pass
// freely as the other.
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
// HANDLE and HGDIOBJ are plain void*, so any typed handle converts to them implicitly. This is how
// LoadImageA's result and DeleteObject's argument can carry bitmaps and icons alike.
typedef void* HANDLE;
typedef void* HGDIOBJ;

// The value is cut to a WORD and widened through uintptr_t, so a resource number below 65536
// travels in a string-pointer slot. A receiver has to tell such small values from real text before
// reading through them.
#define MAKEINTRESOURCEA(i) ((LPSTR)(uintptr_t)((WORD)(i)))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// IDC_ARROW and IDI_APPLICATION have the same number. Only the call that receives it, LoadCursorA
// or LoadIconA, tells them apart.
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)

struct POINT {
  LONG x;
  LONG y;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
typedef MSG* LPMSG;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// As documented for Win32, cbSize is meant to hold sizeof(WNDCLASSEXA) before RegisterClassExA is
// called.
struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};
typedef WORD ATOM;

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
// In Win32, WM_NCCREATE reaches a new window before WM_CREATE, and WM_NCDESTROY comes after
// WM_DESTROY.
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
// In Win32, keys pressed with Alt held, and F10, arrive as WM_SYSKEYDOWN/WM_SYSKEYUP instead of
// WM_KEYDOWN/WM_KEYUP.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208

// WM_SYSCOMMAND's wParam carries this value. Win32 documents that its low four bits are used by
// the system, so compare wParam & 0xFFF0 with SC_CLOSE.
#define SC_CLOSE 0xF060

// These are compared with the low word of WM_ACTIVATE's wParam.
#define WA_INACTIVE 0
#define WA_ACTIVE 1

// Class and window styles.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
// WS_OVERLAPPED is 0 and adds nothing: the OR of the other five comes to 0x00CF0000.
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
// The cast yields the most negative int, a value that can be compared exactly where x, y, width or
// height is taken.
#define CW_USEDEFAULT ((int)0x80000000)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Message boxes.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_ICONERROR 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONWARNING 0x00000030L
// MB_ICONWARNING and MB_ICONEXCLAMATION are the same flag under two names.
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
// These are the values MessageBoxA returns for the button chosen.
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

// Virtual keys.
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
// The generic Shift, Control and Alt codes stand for either side. ScancodeToVirtualKey returns
// these, while the sided codes below are separate values.
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
// Keypad digits follow one another, so digit n is VK_NUMPAD0 + n (digit 9 is 0x69), with
// VK_MULTIPLY right after.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function keys are consecutive from VK_F1: VK_F4 is VK_F1 + 3 and VK_F10 is VK_F1 + 9.
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_OEM_102 0xE2

// GDI.
#define LOGPIXELSX 88
// These are GetDeviceCaps indexes for pixels per logical inch. Paired with MulDiv, MulDiv(12, 96,
// 72) turns 12 points at 96 dpi into 16 pixels.
#define LOGPIXELSY 90
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define LR_DEFAULTCOLOR 0x00000000
// With LR_LOADFROMFILE, LoadImageA's name is a file path instead of a resource name.
#define LR_LOADFROMFILE 0x00000010
#define LR_CREATEDIBSECTION 0x00002000

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

// Windowing.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
BOOL UpdateWindow(HWND window);
BOOL ValidateRect(HWND window, const RECT* rect);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL IsWindow(HWND window);
HWND GetForegroundWindow();
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
int ShowCursor(BOOL show);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
HMODULE GetModuleHandleA(LPCSTR moduleName);

// Messages.
BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// In Win32, this posts WM_QUIT with the exit code in its wParam.
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Per Win32, the high bit of the result is set while the key is down, so the SHORT is negative
// then.
SHORT GetAsyncKeyState(int virtualKey);

// Clocks and debug output.
DWORD timeGetTime();
// Both clocks count milliseconds in a DWORD and wrap after about 49.7 days, so intervals are taken
// by unsigned subtraction.
DWORD GetTickCount();
void OutputDebugStringA(LPCSTR text);

// COM.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// GDI queries.
HDC GetDC(HWND window);
// Each GetDC is paired with a ReleaseDC for the same window.
int ReleaseDC(HWND window, HDC dc);
int GetDeviceCaps(HDC dc, int index);
// MulDiv multiplies with a 64-bit intermediate, then divides with rounding.
int MulDiv(int number, int numerator, int denominator);
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);
int GetObjectA(HANDLE object, int size, LPVOID buffer);
BOOL DeleteObject(HGDIOBJ object);

// The entry point the program defines, called by the runtime's main().
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
