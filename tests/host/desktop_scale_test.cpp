#include "runtime/host/desktop_scale.h"

#include <gtest/gtest.h>

namespace {

using ember::host::DesktopScale;
using ember::host::ToProgramPixels;
using ember::host::ToScreenPixels;

TEST(DesktopScale, FollowsWhatX11DesktopsPublish) {
  struct Case {
    const char* gdkScale;
    const char* xftDpi;
    double scale;
  };
  const Case cases[] = {
      {nullptr, nullptr, 1.0},                         // a bare X server
      {nullptr, "96", 1.0},    {nullptr, "192", 2.0},  // GNOME or KDE at 200 %
      {nullptr, "120", 1.25},  {nullptr, "144", 1.5},
      {nullptr, "100", 1.0},  // close to 96: no blur for four dots
      {nullptr, "72", 1.0},   // never smaller than the program's own pixels
      {nullptr, "960", 4.0},  // nor absurdly large
      {"2", nullptr, 2.0},    // GDK_SCALE alone
      {"2", "96", 2.0},       // and it wins over the resources
      {"1", "192", 1.0},      // also when it asks for none
      {"1.5", "192", 2.0},    // GTK takes whole numbers only
      {"abc", "144", 1.5},    // garbage is ignored
      {"", "", 1.0},           {nullptr, "192 ", 2.0},  // xrdb keeps trailing blanks
      {nullptr, "dpi", 1.0},   {nullptr, "-192", 1.0},
      {nullptr, "1e400", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("GDK_SCALE=") + (c.gdkScale ? c.gdkScale : "(unset)") +
                 " Xft.dpi=" + (c.xftDpi ? c.xftDpi : "(unset)"));
    EXPECT_EQ(DesktopScale(c.gdkScale, c.xftDpi), c.scale);
  }
}

TEST(DesktopScale, TheProgramsPixelsSurviveTheRoundTripToTheScreen) {
  for (double scale : {1.0, 1.25, 1.5, 1.75, 2.0, 3.0, 4.0})
    for (int pixels : {0, 1, 7, 31, 768, 1024, 1279, 1920, -8}) {
      SCOPED_TRACE(testing::Message() << pixels << " at " << scale);
      EXPECT_EQ(ToProgramPixels(ToScreenPixels(pixels, scale), scale), pixels);
    }
  EXPECT_EQ(ToScreenPixels(1024, 2.0), 2048);
  EXPECT_EQ(ToScreenPixels(768, 1.25), 960);
}

}  // namespace
