// Gallery sections of the docked layout's panes: effect settings panes with and without their
// video tools, the two kinds of tools and the voice-over panel alone; the Audio page's viewer
// with its mixer behind the bar, and a mixer alone; the tab strip's project label and close
// panes.

#include "outside/editorpanels/Tools.h"
#include "outside/editorpanels/Viewers.h"
#include "outside/toolkit/UifStd.h"
#include "outside/toolkit/gallery/Gallery.h"
#include "project/layouts/FixedEffectPanes.h"
#include "project/layouts/FixedSmallPanes.h"

namespace ZbTest {
namespace {

FixedEffectSettingsPanel* effectPane(Glob* area, unsigned flags, int x, int width, int height)
{
   FixedEffectSettingsPanel::InitArgs args(Zb::Ptr<Vob>(), IdStamp(), flags);
   args.width = width;
   args.height = height;
   return new FixedEffectSettingsPanel(inside(args, area, x, 10));
}

GalleryRegistrar effectPanes({"l-layouts-effect-panes", 930, 280, [](Glob* area) {
                                 // Without tools; with the analysis tools underneath.
                                 effectPane(area, 2, 10, 200, 260);
                                 FixedEffectSettingsPanel::forgetVideoToolsChoice();
                                 FixedEffectSettingsPanel* withTools = effectPane(area, 1, 220, 220, 260);
                                 withTools->makeVideoToolsPanel();
                                 withTools->resize(220, 260);
                                 FixedEffectSettingsPanel::forgetVideoToolsChoice();
                                 // The legacy tools and the voice-over panel alone.
                                 new VideoToolsPanel(inside(VideoToolsPanel::InitArgs(220), area, 450, 10));
                                 auto* voice =
                                    new VoiceOverPanel(inside(VoiceOverPanel::InitArgs(Zb::Ptr<Vob>()), area, 690, 10));
                                 voice->resize(220, 120);
                              }});

GalleryRegistrar audioPanes({"l-layouts-audio-panes", 930, 230, [](Glob* area) {
                                FixedViewer::InitArgs viewer(Zb::Ptr<Vob>(), 0x825C);
                                viewer.width = 640;
                                viewer.height = 210;
                                new FixedAudioViewer(inside(viewer, area, 10, 10));
                                StandardPanel::InitArgs mixer(0, 210);
                                new FixedAudioMixer(inside(FixedAudioMixer::InitArgs(mixer, Zb::Ptr<Vob>(), 3), area, 670, 10));
                             }});

GalleryRegistrar stripPanes({"l-layouts-strip-panes", 560, 50, [](Glob* area) {
                                const XY<int> size = ProjectLabel::calcSize();
                                new ProjectLabelPanel(inside(StandardPanel::InitArgs(size.x, size.y), area, 10, 10));
                                const int row = UifStd::getRowHeight();
                                new ClosePanel(inside(StandardPanel::InitArgs(2 * row + 3 * UifStd::getWidgetGap(), row + 6),
                                                      area, size.x + 30, 10));
                             }});

} // namespace
} // namespace ZbTest
