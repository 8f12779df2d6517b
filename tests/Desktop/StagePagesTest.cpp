#include "DesktopTestSupport.h"
#include "ModelTestSupport.h"

#include "Desktop/WindowStage.h"

#include <gtk/gtk.h>

namespace pravix::desktop::test {
namespace {

using uikit::CGRect;

class StagePagesTest : public ModelWindowTest {
protected:
    void SetUp() override
    {
        ModelWindowTest::SetUp();
        session_ = gtkcompat::newNetworkSession({});
        webkit::WebEngineFactory::setDefault(WebKitGtkEngine::factory(session_));
    }
    void TearDown() override
    {
        webkit::WebEngineFactory::setDefault(nullptr);
        ModelWindowTest::TearDown();
        g_object_unref(session_);
    }

    // The page widgets the stage shows, in stacking order.
    std::vector<GtkWidget*> children(const WindowStage& stage) const
    {
        std::vector<GtkWidget*> list;
        for (GtkWidget* child = gtk_widget_get_first_child(stage.widget()); child != nullptr;
             child = gtk_widget_get_next_sibling(child)) {
            if (gtk_widget_get_child_visible(child)) {
                list.push_back(child);
            }
        }
        return list;
    }

private:
    WebKitNetworkSession* session_ = nullptr;
};

TEST_F(StagePagesTest, PageWidgetsFollowTheModelsWebViewsInPaintOrderAndFrames)
{
    WindowStage stage(window, nullptr);
    auto back = std::make_shared<webkit::WKWebView>(CGRect{0, 0, 200, 120}, nullptr);
    auto front = std::make_shared<webkit::WKWebView>(CGRect{20, 100, 160, 80}, nullptr);
    root->view()->addSubview(back);
    root->view()->addSubview(front);
    stage.sync();
    GtkWidget* backWidget = WebKitGtkEngine::of(*back)->widget();
    GtkWidget* frontWidget = WebKitGtkEngine::of(*front)->widget();
    EXPECT_EQ(children(stage), (std::vector<GtkWidget*>{backWidget, frontWidget}));

    stage.allocate(200, 200);
    graphene_rect_t bounds;
    ASSERT_TRUE(gtk_widget_compute_bounds(frontWidget, stage.widget(), &bounds));
    EXPECT_EQ(bounds.origin.x, 20);
    EXPECT_EQ(bounds.origin.y, 100);
    EXPECT_EQ(bounds.size.width, 160);
    EXPECT_EQ(bounds.size.height, 80);

    // Brought to the front in the model: stacked last on the stage too.
    root->view()->bringSubviewToFront(*back);
    stage.sync();
    EXPECT_EQ(children(stage), (std::vector<GtkWidget*>{frontWidget, backWidget}));

    // Faded in the model: the widget follows.
    front->setAlpha(0.5);
    stage.sync();
    EXPECT_NEAR(gtk_widget_get_opacity(frontWidget), 0.5, 0.01);

    // Out of the window: no longer shown, but alive while the model holds it, and still on the
    // stage, so that a popup its engine opens late has a window to belong to.
    front->removeFromSuperview();
    stage.sync();
    EXPECT_EQ(children(stage), (std::vector<GtkWidget*>{backWidget}));
    EXPECT_EQ(gtk_widget_get_parent(frontWidget), stage.widget());
    EXPECT_FALSE(gtk_widget_get_child_visible(frontWidget));

    // Back in the window: shown again, in its place.
    root->view()->addSubview(front);
    stage.sync();
    EXPECT_EQ(children(stage), (std::vector<GtkWidget*>{backWidget, frontWidget}));
    EXPECT_TRUE(gtk_widget_get_child_visible(frontWidget));
    front->removeFromSuperview();
    stage.sync();

    // Gone from the model altogether: the engine takes its widget off the stage itself.
    back->removeFromSuperview();
    back.reset();
    EXPECT_TRUE(children(stage).empty());
    stage.sync();
    EXPECT_TRUE(children(stage).empty());
}

}  // namespace
}  // namespace pravix::desktop::test
