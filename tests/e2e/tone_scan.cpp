// Tells which of the end-to-end tests' tones sound in a raw capture of the game's audio output: a
// Goertzel filter per tone over consecutive 50 ms windows of the interleaved 32-bit float stereo stream.
//
//   e2e_tones heard  CAPTURE HZ FROM TO   status 0 when HZ sounds for at least 150 ms between the frames
//   e2e_tones silent CAPTURE HZ FROM TO   status 0 when HZ stays below the silence level there
//   e2e_tones report CAPTURE HZ...        one line per window: its start in seconds and each tone's level
//
// FROM and TO are frame numbers (a frame is one stereo sample pair); TO may be "end". The capture's rate
// is 48000 unless E2E_CAPTURE_RATE says otherwise.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr double kHeardLevel = 0.05;   // our tones are written at 0.2; a quarter of that is surely there
constexpr double kSilentLevel = 0.01;  // well above the leakage of a neighbouring tone or a click
constexpr int kHeardWindows = 3;

struct Capture {
    std::vector<float> mono;  // (left + right) / 2
    int rate = 48000;
};

std::optional<Capture> readCapture(const char* path, long long from, long long to)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const long long frames = static_cast<long long>(in.tellg()) / 8;
    from = std::clamp(from, 0LL, frames);
    to = to < 0 ? frames : std::clamp(to, from, frames);
    Capture capture;
    if (const char* rate = std::getenv("E2E_CAPTURE_RATE")) capture.rate = std::atoi(rate);
    std::vector<float> stereo(static_cast<size_t>(2 * (to - from)));
    in.seekg(from * 8);
    in.read(reinterpret_cast<char*>(stereo.data()), static_cast<std::streamsize>(stereo.size() * sizeof(float)));
    capture.mono.resize(stereo.size() / 2);
    for (size_t i = 0; i < capture.mono.size(); ++i) capture.mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return capture;
}

// The amplitude of a sine at `hz` in the window, through a Hann window (coherent gain 0.5).
double toneLevel(const std::vector<float>& mono, size_t first, size_t count, double hz, int rate)
{
    const double omega = 2.0 * std::numbers::pi * hz / rate;
    const double coefficient = 2.0 * std::cos(omega);
    double s1 = 0.0;
    double s2 = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double hann =
            0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count));
        const double s0 = mono[first + i] * hann + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = std::max(s1 * s1 + s2 * s2 - coefficient * s1 * s2, 0.0);
    return 2.0 * std::sqrt(power) / (static_cast<double>(count) * 0.5);
}

std::vector<double> levels(const Capture& capture, double hz)
{
    const size_t window = static_cast<size_t>(capture.rate / 20);
    std::vector<double> result;
    for (size_t first = 0; first + window <= capture.mono.size(); first += window) {
        result.push_back(toneLevel(capture.mono, first, window, hz, capture.rate));
    }
    return result;
}

long long frameArgument(const char* text) { return std::strcmp(text, "end") == 0 ? -1 : std::atoll(text); }

int usage()
{
    std::fprintf(stderr, "usage: e2e_tones heard|silent CAPTURE HZ FROM TO\n"
                         "       e2e_tones report CAPTURE HZ...\n");
    return 2;
}

int heardOrSilent(bool wantHeard, const char* path, double hz, long long from, long long to)
{
    const std::optional<Capture> capture = readCapture(path, from, to);
    if (!capture) {
        std::fprintf(stderr, "e2e_tones: cannot read %s\n", path);
        return 2;
    }
    const std::vector<double> level = levels(*capture, hz);
    const double seconds = 0.05;
    double loudest = 0.0;
    size_t loudestAt = 0;
    int run = 0;
    int longestRun = 0;
    for (size_t i = 0; i < level.size(); ++i) {
        if (level[i] > loudest) {
            loudest = level[i];
            loudestAt = i;
        }
        run = level[i] >= kHeardLevel ? run + 1 : 0;
        longestRun = std::max(longestRun, run);
    }
    const double start = static_cast<double>(std::max(from, 0LL)) / capture->rate;
    std::printf("%g Hz over %.2f s from %.2f s: loudest %.3f at %.2f s, longest run %d windows\n", hz,
                static_cast<double>(level.size()) * seconds, start, loudest,
                start + static_cast<double>(loudestAt) * seconds, longestRun);
    if (level.empty()) return 1;
    return (wantHeard ? longestRun >= kHeardWindows : loudest < kSilentLevel) ? 0 : 1;
}

int report(const char* path, const std::vector<double>& tones)
{
    const std::optional<Capture> capture = readCapture(path, 0, -1);
    if (!capture) return 2;
    std::vector<std::vector<double>> table;
    for (double hz : tones) table.push_back(levels(*capture, hz));
    std::printf("seconds");
    for (double hz : tones) std::printf("\t%gHz", hz);
    std::printf("\n");
    const size_t rows = table.empty() ? 0 : table.front().size();
    for (size_t row = 0; row < rows; ++row) {
        std::printf("%.2f", static_cast<double>(row) * 0.05);
        for (const auto& column : table) std::printf("\t%.3f", column[row]);
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) return usage();
    const std::string mode = argv[1];
    if (mode == "report") {
        std::vector<double> tones;
        for (int i = 3; i < argc; ++i) tones.push_back(std::atof(argv[i]));
        return report(argv[2], tones);
    }
    if ((mode != "heard" && mode != "silent") || argc != 6) return usage();
    return heardOrSilent(mode == "heard", argv[2], std::atof(argv[3]), frameArgument(argv[4]), frameArgument(argv[5]));
}
