// Loading the preview of a 6000 by 4000 photo, next to a full-resolution decode and a scale.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "bench_support.h"
#include "ui/widgets/preview_image.h"

namespace {

std::optional<bench::TempFolder> photoFolder;
std::string photoPath;

// Smooth gradients with mild noise, so the file is about as hard to decode as a photo.
void makePhoto() {
  photoFolder.emplace("bench-preview");
  photoPath = *photoFolder / "photo.jpg";
  const int w = 6000, h = 4000;
  QImage image(w, h, QImage::Format_RGB32);
  std::minstd_rand random(11);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      unsigned bits = static_cast<unsigned>(random());
      auto level = [&](int base, int shift) {
        int v = base + static_cast<int>((bits >> shift) % 17) - 8;
        return v < 0 ? 0 : v > 255 ? 255 : v;
      };
      line[x] =
          qRgb(level(x * 255 / w, 0), level(y * 255 / h, 5), level((x + y) * 255 / (w + h), 10));
    }
  }
  QImageWriter writer(QString::fromStdString(photoPath), "jpeg");
  writer.setQuality(90);
  if (!writer.write(image)) std::abort();
}

// The preview's decoded size: its picture's size after a load.
QSize previewSize;

void BM_PreviewLoad(benchmark::State& state) {
  PreviewImage preview;
  for (auto _ : state) {
    preview.loadFromFile(photoPath);
    benchmark::DoNotOptimize(preview.picture().constBits());
  }
  previewSize = preview.picture().size();
}

void BM_FullDecodeThenScale(benchmark::State& state) {
  QSize target = PreviewImage::fitRect(QSize(6000, 4000), QSize(777, 777)).size();
  for (auto _ : state) {
    QFile file(QString::fromStdString(photoPath));
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(true);
    QImage full = reader.read();
    QImage scaled = full.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(scaled.constBits());
  }
}

BENCHMARK(BM_PreviewLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDecodeThenScale)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::offscreenByDefault();
  QApplication app(argc, argv);
  if (!bench::initialize(argc, argv)) return 1;
  makePhoto();
  bench::TimesReporter reporter;
  bench::runAll(reporter);
  photoFolder.reset();
  double preview = reporter.last("BM_PreviewLoad"), full = reporter.last("BM_FullDecodeThenScale");
  if (preview > 0 && full > 0)
    std::printf("preview %.1f ms (decoded %dx%d), full decode + scale %.1f ms, ratio %.2f\n",
                preview, previewSize.width(), previewSize.height(), full, preview / full);
  return preview > 0 && full > 0 && preview > full / 2 ? 1 : 0;
}
