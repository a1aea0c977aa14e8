// The face's costs on the software renderer: opening the editor (art parsed, and art already
// cached by another open editor), one full repaint at 1x and 2x with and without the art, and one
// animation tick with things moving and with nothing moving. The tick reports how many regions it
// asked to repaint.

#include "face/KelvaroEditor.h"
#include "processor/KelvaroProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
/** Counts the regions the editor asks to repaint instead of painting them. */
struct RepaintCounter final : public juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return false;
    }
    void releaseResources() override {}

    std::int64_t count = 0;
};

void paintOnce (juce::Component& c, juce::Image& target)
{
    juce::Graphics g (target);
    c.paintEntireComponent (g, true);
}

void BM_OpenFirst (benchmark::State& state)
{
    KelvaroProcessor processor;
    juce::Image target (juce::Image::ARGB, 520, 416, true);

    // No editor stays open between iterations, so each one parses and decodes the art anew.
    for (auto _ : state)
    {
        KelvaroEditor editor (processor);
        paintOnce (editor, target);
    }
}

void BM_OpenSecond (benchmark::State& state)
{
    KelvaroProcessor processor;
    juce::Image target (juce::Image::ARGB, 520, 416, true);
    KelvaroEditor first (processor);
    paintOnce (first, target);

    for (auto _ : state)
    {
        KelvaroEditor editor (processor);
        paintOnce (editor, target);
    }
}

// Arguments: scale (1 or 2), art (1) or fallback (0).
void BM_FullRepaint (benchmark::State& state)
{
    const auto scale = (int) state.range (0);
    const auto withArt = state.range (1) != 0;
    KelvaroProcessor processor;
    auto editor = withArt ? std::make_unique<KelvaroEditor> (processor) : std::make_unique<KelvaroEditor> (processor, vk::ArtSource {});
    editor->setSize (520 * scale, 416 * scale);
    juce::Image target (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    paintOnce (*editor, target); // decodes the art once, as the first paint of an editor does

    for (auto _ : state)
        paintOnce (*editor, target);

    state.SetLabel (withArt ? "art" : "fallback");
}

// Argument: everything moving (1) or nothing (0).
void BM_AnimationTick (benchmark::State& state)
{
    const auto moving = state.range (0) != 0;
    KelvaroProcessor processor;
    KelvaroEditor editor (processor);
    editor.setVisible (true);
    auto* counter = new RepaintCounter();
    editor.setCachedComponentImage (counter);

    kelvaroui::Selector* selector = nullptr;
    for (auto* child : editor.getChildren())
        if (auto* s = dynamic_cast<kelvaroui::Selector*> (child))
            selector = s;

    processor.outputLevel = 0.25f;
    for (int i = 0; i < 120; ++i)
        editor.animationTick(); // pointer placed, glow settled
    counter->count = 0;

    std::int64_t tick = 0;
    for (auto _ : state)
    {
        if (moving)
        {
            // The clock runs, the level jumps and the pointer is sent to another word every tick.
            // (The eject animation is left out: it runs for 1.2 s once in 5 s.)
            processor.samplesProcessed.fetch_add (800);
            processor.outputLevel = (tick & 1) != 0 ? 1.0f : 0.001f;
            if (selector != nullptr)
                selector->knob.setValue ((double) (tick % 3), juce::dontSendNotification);
            ++tick;
        }

        editor.animationTick();
    }

    state.counters["repaints_per_tick"] = benchmark::Counter ((double) counter->count / (double) state.iterations());
    editor.setCachedComponentImage (nullptr);
    state.SetLabel (moving ? "moving" : "idle");
}
} // namespace

BENCHMARK (BM_OpenFirst)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_OpenSecond)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_FullRepaint)->Args ({ 1, 1 })->Args ({ 2, 1 })->Args ({ 1, 0 })->Args ({ 2, 0 })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_AnimationTick)->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
