// Each hostile picture of the decoder's tests decoded for a chat bubble's box, against the floor of
// decoding a plain 560 x 400 JPEG for the same box in the same run: its time as a ratio to the floor, and
// the peak memory of one decode against the decoder's budget.
#include "checks/hostile_pictures.h"
#include "checks/process_memory.h"
#include "core/services/picture_decoder.h"
#include "floor_ratio.h"

#include <QGuiApplication>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace {

// One box of a chat bubble for every decode here, so the plain floor and each hostile picture are
// decoded under the same rule and their times compare.
const PictureDecoder::Rule kBubble{PictureBox{QSize(560, 400)}, PictureDecoder::Formats::pictures, {}};

// What peakOf reports: the megabytes one decode added at its peak, and whether the decoder
// returned a picture ("shown") or a null image ("refused").
struct Peak {
    double megabytes = 0;
    bool shown = false;
};
// Filled by decodes before each benchmark's timing and read only in PicturesReporter::Finalize
// after all runs; a second run under the same name overwrites the first.
std::map<std::string, Peak> &peaks() {
    static std::map<std::string, Peak> all;
    return all;
}

// The resident memory one decode adds at its peak, in MB.
Peak peakOf(const QByteArray &bytes) {
    Peak peak;
    // If the peak cannot be reset, the figure stays 0 MB and the picture counts as refused.
    if (!ProcessMemory::resetPeak())
        return peak;
    const qint64 before = ProcessMemory::statusBytes("VmRSS");
    const QImage image = PictureDecoder::decode(bytes, kBubble);
    // The high-water mark after the decode less the resident size before it: with 100 MB before
    // and a peak of 180 MB, this gives 80 MB.
    peak.megabytes = double(ProcessMemory::statusBytes("VmHWM") - before) / (1024 * 1024);
    peak.shown = !image.isNull();
    return peak;
}

void decodes(benchmark::State &state, const std::string &name, const std::function<QByteArray()> &make) {
    // Made once and shared by every registered picture.
    static const QByteArray floor = HostilePictures::plainJpeg();
    const QByteArray bytes = make();
    if (bytes.isEmpty()) {
        state.SkipWithError("the picture could not be made (Qt's image-format plugins missing?)");
        return;
    }
    // The peak is taken once, apart from the timed decodes that follow.
    peaks()[name] = peakOf(bytes);
    FloorRatio::measureAgainstFloor(
        state, 4.0, [] { benchmark::DoNotOptimize(PictureDecoder::decode(floor, kBubble)); },
        [&bytes] { benchmark::DoNotOptimize(PictureDecoder::decode(bytes, kBubble)); });
}

class PicturesReporter : public FloorRatioReporter {
public:
    void Finalize() override {
        // The base reporter's table comes first, then one memory line for the floor and one for
        // each picture.
        FloorRatioReporter::Finalize();
        const double budget = double(PictureDecoder::kWorkBudget) / (1024 * 1024);
        const Peak plain = peakOf(HostilePictures::plainJpeg());
        std::printf("floor (plain 560 x 400 JPEG): peak %.1f MB\n", plain.megabytes);
        for (const auto &[name, peak] : peaks())
            std::printf("%s: peak %.1f MB of the %.0f MB budget (%s)\n", name.c_str(), peak.megabytes, budget,
                        peak.shown ? "shown" : "refused");
        std::fflush(stdout);
    }
};

void registerPicture(const char *name, std::function<QByteArray()> make) {
    // The name is copied into the lambda, which the library keeps and runs after registerPicture
    // returns.
    benchmark::RegisterBenchmark(
        name, [name = std::string(name), make](benchmark::State &state) { decodes(state, name, make); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    using namespace HostilePictures;
    registerPicture("progressive_jpeg_40000", [] { return progressiveBomb(); });
    registerPicture("progressive_jpeg_40000_444", [] { return progressiveBomb(true); });
    registerPicture("baseline_jpeg_40000", [] { return baselineBomb(); });
    registerPicture("gif_canvas_5000x6000", [] { return canvasGif(); });
    registerPicture("gif_10000_frames", [] { return manyFramesGif(); });
    registerPicture("png_1000_text_chunks", [] { return textChunksPng(); });
    registerPicture("png_long_screenshot_720x40000", [] { return longScreenshot(); });
    registerPicture("webp_photo_1600x1200", [] { return webpPhoto(); });
    // Every picture is registered above, before the library reads its arguments and runs them.
    benchmark::Initialize(&argc, argv);
    PicturesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
