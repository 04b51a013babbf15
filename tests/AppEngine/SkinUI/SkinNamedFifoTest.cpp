// Files a skin names are read only when they are regular files: a FIFO in their place never holds the load.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <unistd.h>

#include "AppEngine/SkinUI/RealElementsTestSupport.h"
#include "Corvel/GUI/LightWidgets/CSimpleLightWidgets.h"
#include "System/FifoTestSupport.h"
#include "System/TemporaryFolder.h"

namespace SkinNamedFifoTestUnit {
namespace {

using namespace Corvel;
using namespace Corvel::AppEngine::Testing;

class SkinNamedFifo : public TemporaryFolderTest, public CRealElementsSkin
{
protected:
  // Writes the skin file main.cvml with body and loads it.
  bool LoadFile(std::string const& body)
  {
    std::ofstream(PathOf("main.cvml")) << "<SKIN width='200' height='100'>" << body << "</SKIN>";
    mHost.mSkin.Unload();
    mFactory->ResetState();
    mLog.mEntries.clear();
    return mFactory->LoadSkinFile(PathOf("main.cvml").c_str(), nullptr);
  }
  // The size of the picture shown by the IMAGE element added last.
  Core::C2DSize LastImageSize()
  {
    auto* const image = dynamic_cast<GUI::LightWidgets::CBitmapLightWidget*>(LastTopLevelWidget());
    return image != nullptr ? image->GetImageGraphics().GetImageSize() : Core::C2DSize(-1, -1);
  }
};

TEST_F(SkinNamedFifo, EveryFileTypeIsRefusedWithoutWaiting)
{
  ASSERT_TRUE(WriteOpaquePng(PathOf("real.png")));
  ASSERT_TRUE(LoadFile("<IMAGE image='real.png'/>"));
  EXPECT_EQ(Core::C2DSize(4, 3), LastImageSize()) << "a regular picture is shown";

  struct SCase
  {
    char const* mFile;
    std::string mElement;
    char const* mReport; // a part of the load report; null for a picture, which is left out without one
  };
  SCase const cases[] = {
      {"pipe.png", "<IMAGE image='pipe.png'/>", nullptr},
      {"pipe.jpg", "<IMAGE image='pipe.jpg'/>", nullptr},
      {"pipe.gif", "<IMAGE image='pipe.gif'/>", nullptr},
      {"pipe.bmp", "<IMAGE image='pipe.bmp'/>", nullptr},
      {"pipe.tif", "<IMAGE image='pipe.tif'/>", nullptr},
      {"pipe.svg", "<IMAGE image='pipe.svg'/>", nullptr},
      {"pipe.cur", "<WIDGET cursor='pipe.cur'/>", "could not load cursor"},
      {"pipe.ttf", "<LOAD_FONT file='pipe.ttf'/>", "Could not load font"},
      {"pipe.cvml", "<CVML_WIDGET id='sub' src='pipe.cvml'/><MODEL><PARAM id='echo' max='1'/>"
                    "<PARAM_LINK from='sub.loaded' to='echo'/></MODEL>",
       "not a regular file"},
      {"pipe.xml", "<INCLUDE file='pipe.xml'/>", "not a regular file"},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.mFile);
    CFifoWithWatchdog fifo(PathOf(c.mFile));
    ASSERT_TRUE(fifo.Made());
    LoadFile(c.mElement);
    EXPECT_FALSE(fifo.Waited());
    if (c.mReport == nullptr)
    {
      EXPECT_EQ(Core::C2DSize(0, 0), LastImageSize());
    }
    else
    {
      bool reported = false;
      for (auto const& entry : mLog.mEntries)
        reported = reported || (entry.second.find(c.mReport) != std::string::npos &&
                                entry.second.find(c.mFile) != std::string::npos);
      EXPECT_TRUE(reported) << ::testing::PrintToString(mLog.Texts(0)) << ::testing::PrintToString(mLog.Texts(1));
    }
    if (DataModel::Objects::IConstCaptureParam* const echo = Find<DataModel::Objects::IConstCaptureParam>("echo"))
    {
      EXPECT_EQ(0.0, echo->GetValue()) << "the sub-skin is not loaded";
    }
    unlink(PathOf(c.mFile).c_str());
  }
}

// A sub-skin source that turns from a regular file into a FIFO and back, as fast as it can, while the skin
// loads again and again: a load reads the file it checked, or refuses it, and never waits for a writer.
TEST_F(SkinNamedFifo, SubSkinSourceSwappedForAFifoNeverHoldsTheLoad)
{
  std::ofstream(PathOf("level.cvml")) << "<SKIN width='40' height='30'><MODEL><PARAM id='level'/></MODEL></SKIN>";
  CFifoWithWatchdog fifo(PathOf("keep.fifo"));
  ASSERT_TRUE(fifo.Made());
  std::atomic<bool> stop{false};
  std::thread swapper([&]() {
    std::string const source = PathOf("sub.cvml");
    for (bool toFifo = true; !stop; toFifo = !toFifo)
    {
      std::string const next = PathOf("next");
      if (::link(PathOf(toFifo ? "keep.fifo" : "level.cvml").c_str(), next.c_str()) == 0)
        ::rename(next.c_str(), source.c_str());
    }
  });
  int loads = 0;
  auto const end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  for (; loads < 300 && std::chrono::steady_clock::now() < end; ++loads)
    LoadFile("<CVML_WIDGET id='sub' src='sub.cvml'/>");
  stop = true;
  swapper.join();
  EXPECT_FALSE(fifo.Waited()) << loads << " loads";
}

} // namespace
} // namespace SkinNamedFifoTestUnit
