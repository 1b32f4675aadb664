/*
 * Paints a rounded plate, a flash and the name into a given box. The corners, the flash and the
 * margins are measured by the box's height, so they scale together; the name takes the room right
 * of the flash, in a font found by trying sizes downwards. Pens, brushes and fonts live in
 * Selected objects, whose scopes bound how long the device context uses them.
 */
#include "gui_win32/logo.h"

#include <algorithm>
#include <array>

namespace orv::gui_win32 {
namespace {

constexpr COLORREF kPlate = RGB(0x1f, 0x4e, 0x9a);
constexpr COLORREF kRim = RGB(0x06, 0x14, 0x30);
constexpr COLORREF kFlash = RGB(0xff, 0xc8, 0x2e);
constexpr COLORREF kName = RGB(0xff, 0xff, 0xff);
constexpr wchar_t kLogoName[] = L"ORVENTA";
constexpr int kSmallestPixels = 6;

// Selects a GDI object for as long as it lives, then deletes it.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), old_(SelectObject(dc, object)) {}
  ~Selected() {
    // The former object goes back first: a GDI object must not be deleted while it is selected
    // into a device context.
    SelectObject(dc_, old_);
    DeleteObject(object_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ object_;
  HGDIOBJ old_;
};

HFONT NameFont(int pixels) {
  // A negative height asks for the height of the characters themselves, without the cell's
  // internal leading.
  return CreateFontW(-pixels, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     VARIABLE_PITCH | FF_SWISS, nullptr);
}

// The largest size up to `largest` at which the name fits `width`.
int FittingSize(HDC dc, int width, int largest) {
  for (int pixels = largest; pixels > kSmallestPixels; --pixels) {
    Selected font(dc, NameFont(pixels));
    SIZE extent{};
    // std::size counts the terminating zero, which must not be measured.
    GetTextExtentPoint32W(dc, kLogoName, static_cast<int>(std::size(kLogoName) - 1), &extent);
    if (extent.cx <= width) return pixels;
  }
  // This size is returned unmeasured, so in a very narrow box the name can be wider than `width`;
  // DrawTextW then clips it.
  return kSmallestPixels;
}

}  // namespace

void PaintLogo(HDC dc, const RECT& box) {
  const int h = box.bottom - box.top;
  const int w = box.right - box.left;
  if (h <= 0 || w <= 0) return;
  {
    Selected pen(dc, CreatePen(PS_SOLID, 1, kRim));
    Selected brush(dc, CreateSolidBrush(kPlate));
    RoundRect(dc, box.left, box.top, box.right, box.bottom, h / 3, h / 3);
  }

  // A flash on the left: the speed controller's spark.
  const int x0 = box.left + h / 5;
  // Both fractions are of the height, so a wide box does not stretch the flash. With h = 40 and
  // box.left = 0, x0 is 8 and at(0.25, 0.42) is 18 across and 16 below the top.
  auto at = [&](double x, double y) {
    return POINT{x0 + static_cast<LONG>(h * x), box.top + static_cast<LONG>(h * y)};
  };
  const std::array<POINT, 6> flash{at(0.35, 0.12), at(0.05, 0.55), at(0.28, 0.55),
                                   at(0.12, 0.88), at(0.48, 0.42), at(0.25, 0.42)};
  {
    Selected pen(dc, CreatePen(PS_SOLID, 1, kFlash));
    Selected brush(dc, CreateSolidBrush(kFlash));
    Polygon(dc, flash.data(), static_cast<int>(flash.size()));
  }

  RECT name_box{x0 + h * 55 / 100, box.top, box.right - h / 10, box.bottom};
  // A height of 40 allows 16 pixels; a height of 10 would give 4, which is raised to 6.
  const int largest = std::max(kSmallestPixels, h * 42 / 100);
  Selected font(dc, NameFont(FittingSize(dc, name_box.right - name_box.left, largest)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kName);
  DrawTextW(dc, kLogoName, -1, &name_box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace orv::gui_win32
