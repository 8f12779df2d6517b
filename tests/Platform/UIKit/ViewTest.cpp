/*
 * Tests view hierarchy, geometry and drawing: subview order and the matching layer order, moving
 * views between parents, autoresizing and coordinate conversion, hit testing, safe areas,
 * inspectable keys, animation timing, constraint-driven layout and a draw pass. Views are built
 * directly with frames, mostly without a window, and results are compared as raw pointers, frames
 * and recorded drawing operations. Animation completion runs on the main queue's virtual clock, so
 * that test moves the clock forward to see it.
 */
#include "tests/Platform/UIKit/UIKitTestSupport.h"

#include "Platform/UIKit/NSLayoutConstraint.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIWindow.h"

namespace uikit_test {
namespace {

class ViewTest : public UIKitTest {};

// Strips ownership so subview order can be compared as plain pointers.
std::vector<UIView*> raw(const std::vector<std::shared_ptr<UIView>>& views) {
    std::vector<UIView*> result;
    for (const auto& v : views) result.push_back(v.get());
    return result;
}

// The layer tree mirrors the view tree: subview layers in the same order.
void expectLayersMirrorSubviews(const UIView& view) {
    // Every subview's layer, in subview order, must equal the layer's sublayers exactly.
    std::vector<platform::quartzcore::CALayer*> expected;
    for (const auto& v : view.subviews()) expected.push_back(v->layer().get());
    std::vector<platform::quartzcore::CALayer*> actual;
    for (const auto& l : view.layer()->sublayers()) actual.push_back(l.get());
    EXPECT_EQ(actual, expected);
}

TEST_F(ViewTest, AddingAnExistingSubviewAgainMovesItToTheFront) {
    auto parent = std::make_shared<UIView>(CGRect{0, 0, 100, 100});
    auto a = std::make_shared<UIView>();
    auto b = std::make_shared<UIView>();
    auto c = std::make_shared<UIView>();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->addSubview(c);
    // Re-adding a moves it from the back to the front without making a second entry.
    parent->addSubview(a);
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{b.get(), c.get(), a.get()}));
    expectLayersMirrorSubviews(*parent);

    // From b, c, a: inserting a at 0 gives a, b, c, and bringing b to the front gives a, c, b.
    parent->insertSubview(a, 0);
    parent->bringSubviewToFront(*b);
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{a.get(), c.get(), b.get()}));
    expectLayersMirrorSubviews(*parent);
    // Sending b back gives b, a, c.
    parent->sendSubviewToBack(*b);
    EXPECT_EQ(raw(parent->subviews()), (std::vector<UIView*>{b.get(), a.get(), c.get()}));
    expectLayersMirrorSubviews(*parent);
}

TEST_F(ViewTest, AddingToAnotherParentMovesTheViewAndCyclesAreRefused) {
    auto first = std::make_shared<UIView>();
    auto second = std::make_shared<UIView>();
    auto child = std::make_shared<UIView>();
    first->addSubview(child);
    // Adding to a second parent takes the view and its layer away from the first.
    second->addSubview(child);
    EXPECT_TRUE(first->subviews().empty());
    EXPECT_EQ(child->superview(), second);
    EXPECT_EQ(child->layer()->superlayer(), second->layer());

    child->addSubview(second);  // an ancestor cannot become a subview
    EXPECT_TRUE(child->subviews().empty());
    // A view cannot be its own subview either; both refused calls leave the tree as it was.
    child->addSubview(child);
    EXPECT_TRUE(child->subviews().empty());

    child->removeFromSuperview();
    EXPECT_EQ(child->superview(), nullptr);
    // Removing the view also detaches its layer.
    EXPECT_TRUE(second->layer()->sublayers().empty());
}

TEST_F(ViewTest, GeometryTagsAndAutoresizing) {
    auto parent = std::make_shared<UIView>(CGRect{0, 0, 200, 100});
    auto fill = std::make_shared<UIView>(CGRect{10, 10, 180, 80});
    fill->setAutoresizingMask(UIViewAutoresizing::FlexibleWidth | UIViewAutoresizing::FlexibleHeight);
    auto pinnedRight = std::make_shared<UIView>(CGRect{150, 0, 50, 20});
    pinnedRight->setAutoresizingMask(UIViewAutoresizing::FlexibleLeftMargin);
    pinnedRight->setTag(100);
    parent->addSubview(fill);
    fill->addSubview(pinnedRight);

    // The parent grows by 100 by 50, so fill stretches from 180 to 280 and from 80 to 130; fill
    // grew 100 wider, so the right-pinned view moves from x 150 to 250.
    parent->setFrame({0, 0, 300, 150});
    EXPECT_EQ(fill->frame(), CGRect(10, 10, 280, 130));
    EXPECT_EQ(pinnedRight->frame(), CGRect(250, 0, 50, 20));
    EXPECT_EQ(parent->viewWithTag(100), pinnedRight);
    EXPECT_EQ(parent->viewWithTag(7), nullptr);

    // A 50 by 20 view centred at 100, 100 has its origin at 75, 90.
    pinnedRight->setCenter({100, 100});
    EXPECT_EQ(pinnedRight->frame(), CGRect(75, 90, 50, 20));
    // Its origin sits at 75, 90 inside fill, which sits at 10, 10 in the parent at 0, 0, so the
    // point lands at 85, 100 in parent's space.
    EXPECT_EQ(pinnedRight->convertPointToView({0, 0}, nullptr), (CGPoint{85, 100}));
    EXPECT_EQ(parent->convertPointFromView({0, 0}, pinnedRight.get()), (CGPoint{85, 100}));
}

TEST_F(ViewTest, HitTestingSkipsHiddenAndNonInteractiveViewsAndFollowsScrolling) {
    auto root = std::make_shared<UIView>(CGRect{0, 0, 100, 100});
    auto back = std::make_shared<UIView>(CGRect{0, 0, 100, 100});
    auto front = std::make_shared<UIView>(CGRect{0, 0, 50, 50});
    root->addSubview(back);
    root->addSubview(front);
    // Later subviews are tested first, so front wins where it overlaps back; a point outside root
    // gives null.
    EXPECT_EQ(root->hitTest({10, 10}), front);
    EXPECT_EQ(root->hitTest({60, 60}), back);
    EXPECT_EQ(root->hitTest({160, 60}), nullptr);

    front->setHidden(true);
    EXPECT_EQ(root->hitTest({10, 10}), back);
    front->setHidden(false);
    // A view with interaction turned off is passed over just as a hidden one is.
    front->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({10, 10}), back);

    // A scrolled view: its bounds origin moves its content.
    back->setBounds({0, 40, 100, 100});
    auto row = std::make_shared<UIView>(CGRect{0, 40, 100, 10});
    back->addSubview(row);
    // back's bounds start at y 40, so root's 5, 5 is 5, 45 in back's space, inside the row at y 40
    // to 50; front is still non-interactive here.
    EXPECT_EQ(root->hitTest({5, 5}), row);
}

TEST_F(ViewTest, SafeAreaIsTheWindowsWhereTheViewOverlapsIt) {
    auto window = std::make_shared<UIWindow>();
    window->setSafeAreaInsets({47, 0, 34, 0});
    auto top = std::make_shared<UIView>(CGRect{0, 0, 390, 100});
    auto middle = std::make_shared<UIView>(CGRect{0, 100, 390, 100});
    window->addSubview(top);
    window->addSubview(middle);
    // top covers the window's first 100 points, so it gets the full 47-point top inset; neither
    // view reaches the bottom inset, and middle overlaps neither.
    EXPECT_EQ(top->safeAreaInsets(), (UIEdgeInsets{47, 0, 0, 0}));
    EXPECT_EQ(middle->safeAreaInsets(), UIEdgeInsets{});
    // A view outside any window has no safe area.
    EXPECT_EQ(std::make_shared<UIView>()->safeAreaInsets(), UIEdgeInsets{});
}

TEST_F(ViewTest, InspectableKeysOfAPlainView) {
    auto view = std::make_shared<UIView>();
    // Keys are dotted paths from the view, so the layer's corner radius is set through
    // "layer.cornerRadius"; enum values are given by name.
    EXPECT_TRUE(view->setInspectable("layer.cornerRadius", 8));
    EXPECT_TRUE(view->setInspectable("backgroundColor", Color(1, 0, 0, 1)));
    EXPECT_TRUE(view->setInspectable("contentMode", "scaleAspectFill"));
    EXPECT_TRUE(view->setInspectable("hidden", true));
    EXPECT_FALSE(view->setInspectable("cornerRadius", 8));     // the view kit's name, not UIView's
    EXPECT_FALSE(view->setInspectable("alpha", "half"));       // wrong type
    EXPECT_EQ(view->layer()->cornerRadius(), 8);
    EXPECT_EQ(view->backgroundColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(view->contentMode(), UIViewContentMode::ScaleAspectFill);
    EXPECT_TRUE(view->isHidden());
    // The refused string left alpha at its default of 1.
    EXPECT_EQ(view->alpha(), 1);
}

TEST_F(ViewTest, AnimationAppliesFinalValuesAtOnceAndCompletesOnTheQueueClock) {
    auto view = std::make_shared<UIView>(CGRect{0, 0, 24, 24});
    std::vector<UIViewAnimation> started;
    UIView::setAnimationObserver([&](const UIViewAnimation& a) { started.push_back(a); });
    bool finished = false;
    // Changes in the block land at once; only the completion waits.
    UIView::animate(
        0.2, 0.1, UIViewAnimationOptions::CurveEaseIn, [&] { view->setAlpha(0); },
        [&](bool done) { finished = done; });
    UIView::setAnimationObserver(nullptr);

    EXPECT_EQ(view->alpha(), 0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].duration, 0.2);
    EXPECT_TRUE(hasFlag(started[0].options, UIViewAnimationOptions::CurveEaseIn));
    drain();
    // Running queued work without moving the clock does not finish the animation.
    EXPECT_FALSE(finished);
    advance(0.25);
    EXPECT_FALSE(finished);
    // 0.35 seconds have now passed, beyond the 0.2 and 0.1 given to the call combined, so the
    // completion runs with true.
    advance(0.1);
    EXPECT_TRUE(finished);
}

class DashedLine : public UIView {
public:
    using UIView::UIView;
    // Strokes a horizontal line through the middle of the rect, as thick as the rect is tall.
    void drawRect(const CGRect& rect) override {
        auto* context = UIGraphicsGetCurrentContext();
        ASSERT_NE(context, nullptr);
        context->beginPath();
        context->moveTo({rect.minX(), rect.midY()});
        context->addLineTo({rect.maxX(), rect.midY()});
        context->setLineWidth(rect.height());
        context->strokePath();
    }
};

TEST_F(ViewTest, AChangedConstraintLaysItsViewOutAgain) {
    auto view = std::make_shared<UIView>(CGRect{0, 0, 100, 100});
    view->layoutIfNeeded();
    ASSERT_FALSE(view->needsLayout());
    NSLayoutConstraint constraint(24);
    constraint.setConstant(30);  // no view yet: only the value changes
    EXPECT_EQ(constraint.constant(), 30);
    // From here a new constant marks the view as needing layout.
    constraint.setView(view);
    constraint.setConstant(68);
    EXPECT_EQ(constraint.constant(), 68);
    EXPECT_TRUE(view->needsLayout());
    // The constraint does not keep its view alive, so dropping the test's only owner frees it.
    view.reset();
    constraint.setConstant(1);  // the view has gone: nothing to lay out
    EXPECT_EQ(constraint.view(), nullptr);
}

TEST_F(ViewTest, DrawPassRecordsIntoTheGivenContext) {
    auto view = std::make_shared<DashedLine>(CGRect{5, 5, 100, 2});
    platform::quartzcore::CGContext context;
    EXPECT_TRUE(view->needsDisplay());
    // The draw pass clears the needs-display flag and sets the current context only for the call.
    view->drawInContext(context);
    EXPECT_FALSE(view->needsDisplay());
    EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
    ASSERT_EQ(context.operations().size(), 1u);
    EXPECT_EQ(context.operations()[0].lineWidth, 2);
    // drawRect got the view's bounds, 0, 0, 100, 2, not its frame, so the line runs from 0, 1 to
    // 100, 1 with width 2.
    EXPECT_EQ(context.operations()[0].path.boundingBox(), CGRect(0, 1, 100, 0));
}

}  // namespace
}  // namespace uikit_test
