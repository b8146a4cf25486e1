// GDI objects and device contexts: RAII of the handles, SelectObject answering the previous object, a
// bitmap resource drawn through a memory context, and the window contexts.
#include <cstdio>

#include <gtest/gtest.h>

#include "afx_fixture.h"

namespace {

class GdiTest : public afxtest::AfxTest {};

TEST_F(GdiTest, ObjectsDeleteTheirHandles)
{
  HGDIOBJ handle = nullptr;
  {
    CBrush brush(RGB(0, 128, 128));
    handle = brush.m_hObject;
    ASSERT_NE(handle, nullptr);
    LOGBRUSH lb{};
    ASSERT_EQ(brush.GetObject(sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbColor, RGB(0, 128, 128));
    EXPECT_EQ(CGdiObject::FromHandle(handle), &brush);
  }
  // The brush is gone with its object.
  LOGBRUSH after{};
  EXPECT_EQ(::GetObject(handle, sizeof after, &after), 0);
}

TEST_F(GdiTest, DetachedHandlesSurviveTheirObject)
{
  HGDIOBJ handle = nullptr;
  {
    CBrush brush(RGB(10, 20, 30));
    handle = brush.Detach();
  }
  LOGBRUSH lb{};
  EXPECT_EQ(::GetObject(handle, sizeof lb, &lb), static_cast<int>(sizeof lb));
  EXPECT_TRUE(::DeleteObject(handle));
}

TEST_F(GdiTest, SelectObjectAnswersThePreviousObject)
{
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  LOGFONT lf{};
  lf.lfHeight = -11;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(&lf));

  CFont* previous = dc.SelectObject(&font);
  ASSERT_NE(previous, nullptr);
  EXPECT_NE(previous, &font);
  EXPECT_EQ(previous->m_hObject, ::GetStockObject(SYSTEM_FONT));
  // Selecting the previous one back answers the permanent object that was selected.
  EXPECT_EQ(dc.SelectObject(previous), &font);
  // The temporary wrapper goes at idle time; the stock font it wrapped stays.
  CGdiObject::DeleteTempMap();
  LOGFONT stock{};
  EXPECT_GT(::GetObject(::GetStockObject(SYSTEM_FONT), sizeof stock, &stock), 0);
}

TEST_F(GdiTest, BitmapResourceStretchedThroughMemoryContexts)
{
  CBitmap picture;
  ASSERT_TRUE(picture.LoadBitmap("HALVES"));
  BITMAP bm{};
  ASSERT_GT(picture.GetObject(sizeof bm, &bm), 0);
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmHeight, 4);
  EXPECT_FALSE(picture.LoadBitmap("HALVES"));   // holds one already

  CDC source;
  CDC target;
  ASSERT_TRUE(source.CreateCompatibleDC(nullptr));
  ASSERT_TRUE(target.CreateCompatibleDC(nullptr));
  CBitmap canvas;
  CClientDC screen(nullptr);
  ASSERT_TRUE(canvas.CreateCompatibleBitmap(&screen, 16, 8));
  CBitmap* oldSource = source.SelectObject(&picture);
  CBitmap* oldTarget = target.SelectObject(&canvas);
  ASSERT_NE(oldSource, nullptr);
  ASSERT_NE(oldTarget, nullptr);
  ASSERT_TRUE(target.StretchBlt(0, 0, 16, 8, &source, 0, 0, 8, 4, SRCCOPY));
  // The left half of the picture is red, the right half blue, both doubled in size.
  EXPECT_EQ(target.GetPixel(0, 0), target.GetNearestColor(RGB(255, 0, 0)));
  EXPECT_EQ(target.GetPixel(7, 7), target.GetNearestColor(RGB(255, 0, 0)));
  EXPECT_EQ(target.GetPixel(8, 0), target.GetNearestColor(RGB(0, 0, 255)));
  EXPECT_EQ(target.GetPixel(15, 7), target.GetNearestColor(RGB(0, 0, 255)));
  source.SelectObject(oldSource);
  target.SelectObject(oldTarget);
}

TEST_F(GdiTest, FillRectAndTextThroughTheContext)
{
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  CClientDC screen(nullptr);
  CBitmap canvas;
  ASSERT_TRUE(canvas.CreateCompatibleBitmap(&screen, 40, 20));
  CBitmap* old = dc.SelectObject(&canvas);
  CBrush white(RGB(255, 255, 255));
  CBrush black(RGB(0, 0, 0));
  dc.FillRect(CRect(0, 0, 40, 20), &white);
  dc.FillRect(CRect(2, 2, 5, 5), &black);
  EXPECT_EQ(dc.GetPixel(3, 3), RGB(0, 0, 0));
  EXPECT_EQ(dc.GetPixel(6, 6), RGB(255, 255, 255));
  EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  CSize extent = dc.GetTextExtent("Wide text", 9);
  CSize shorter = dc.GetTextExtent("Wide", 4);
  EXPECT_GT(extent.cx, shorter.cx);
  EXPECT_GT(extent.cy, 0);
  dc.SelectObject(old);
}

TEST_F(GdiTest, DesktopContextAnswersTheScreenFormat)
{
  CWindowDC desktop(nullptr);
  ASSERT_NE(desktop.m_hDC, nullptr);
  EXPECT_EQ(desktop.GetDeviceCaps(HORZRES), 640);
  EXPECT_EQ(desktop.GetDeviceCaps(VERTRES), 480);
  EXPECT_EQ(CDC::FromHandle(desktop.m_hDC), &desktop);
}

}  // namespace
