// Writes the benchmark workload: a folder of resource files and the
// Stream.xml that names them, shaped like the resources of a game archive.
//
//   make_workload [--megabytes N] [--seed S] <folder>
//   make_workload --small N [--seed S] <folder>
//   make_workload --long-name N [--seed S] <folder>
//
// The same arguments always give the same bytes: every byte comes from a
// fixed-seed generator of our own. The files add up to at least N MiB
// (default 256): many small generic resources, textures and mipmaps whose
// images mix compressible gradients and runs with noise, incompressible
// sound banks and audio sectors, script directories of text files, memory
// files, and one vertex pool of a quarter of the total (64 MiB at the
// default size), so that the largest resource dwarfs every buffer.
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// splitmix64: tiny, fast and good enough to make bytes that deflate cannot
// squeeze.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // A number in [low, high].
  uint64_t Between(uint64_t low, uint64_t high) { return low + Next() % (high - low + 1); }

  bool Chance(unsigned percent) { return Next() % 100 < percent; }

  void Fill(uint8_t* out, size_t size) {
    while (size >= 8) {
      uint64_t value = Next();
      memcpy(out, &value, 8);
      out += 8;
      size -= 8;
    }
    if (size > 0) {
      uint64_t value = Next();
      memcpy(out, &value, size);
    }
  }

 private:
  uint64_t state_;
};

// Payload bytes are produced and written piecewise, so that the largest
// resource never sits whole in memory.
using Producer = void (*)(Random& random, uint8_t* out, size_t size, uint64_t offset);

void NoiseBytes(Random& random, uint8_t* out, size_t size, uint64_t) { random.Fill(out, size); }

// Image data in bands of 16 rows of 256 RGBA pixels: smooth gradients with a
// little noise in the low bits, flat runs, and bands of pure noise (detail
// that block compression has already packed). Deflate keeps some chunks and
// gives up on others, as it does on real textures.
void ImageBytes(Random& random, uint8_t* out, size_t size, uint64_t) {
  constexpr size_t kRow = 256 * 4;
  constexpr size_t kBand = 16 * kRow;
  for (size_t done = 0; done < size;) {
    size_t band = size - done < kBand ? size - done : kBand;
    uint8_t* p = out + done;
    unsigned mode = static_cast<unsigned>(random.Next() % 100);
    if (mode < 35) {
      uint8_t base = static_cast<uint8_t>(random.Next());
      uint8_t step = static_cast<uint8_t>(random.Between(1, 3));
      for (size_t i = 0; i < band; ++i) {
        size_t pixel = (i % kRow) / 4;
        uint8_t noise = static_cast<uint8_t>(random.Next() & 3);
        p[i] = static_cast<uint8_t>(base + step * pixel + (i % 4) * 40 + noise);
      }
    } else if (mode < 60) {
      for (size_t i = 0; i < band;) {
        size_t run = random.Between(16, 400);
        if (run > band - i) run = band - i;
        memset(p + i, static_cast<int>(random.Next() & 0xFF), run);
        i += run;
      }
    } else {
      random.Fill(p, band);
    }
    done += band;
  }
}

const char* const kWords[] = {
    "local",  "function", "end",    "return", "if",     "then",    "else",   "for",
    "while",  "do",       "self",   "nil",    "true",   "false",   "player", "vehicle",
    "door",   "mission",  "timer",  "state",  "speed",  "target",  "police", "traffic",
    "weapon", "spawn",    "camera", "radio",  "garage", "harbour", "street", "district"};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// Script-like text: lines of keywords, identifiers, numbers and calls.
void TextBytes(Random& random, uint8_t* out, size_t size, uint64_t) {
  std::string line;
  for (size_t done = 0; done < size;) {
    line.clear();
    line.append(random.Between(0, 3) * 2, ' ');
    unsigned words = static_cast<unsigned>(random.Between(2, 8));
    for (unsigned w = 0; w < words; ++w) {
      line += kWords[random.Next() % kWordCount];
      if (random.Chance(30)) line += "_" + std::to_string(random.Between(0, 99));
      line += random.Chance(20) ? "(" + std::to_string(random.Between(0, 9999)) + ") " : " ";
    }
    line += "\n";
    size_t n = line.size() < size - done ? line.size() : size - done;
    memcpy(out + done, line.data(), n);
    done += n;
  }
}

// XML-like text with attributes, as the engine's XML tables carry.
void XmlBytes(Random& random, uint8_t* out, size_t size, uint64_t) {
  std::string line;
  for (size_t done = 0; done < size;) {
    line = "  <Entry id=\"" + std::to_string(random.Between(0, 99999)) + "\" name=\"" +
           kWords[random.Next() % kWordCount] + "_" + kWords[random.Next() % kWordCount] +
           "\" value=\"" + std::to_string(random.Between(0, 1000000) / 100.0) + "\"/>\n";
    size_t n = line.size() < size - done ? line.size() : size - done;
    memcpy(out + done, line.data(), n);
    done += n;
  }
}

// Binary records of 32 bytes: rising ids, small fields and random floats.
void RecordBytes(Random& random, uint8_t* out, size_t size, uint64_t offset) {
  for (size_t i = 0; i < size; ++i) {
    uint64_t at = offset + i;
    size_t field = at % 32;
    uint8_t value;
    if (field < 4) {
      value = static_cast<uint8_t>((at / 32) >> (8 * field));
    } else if (field < 16) {
      value = static_cast<uint8_t>(random.Next() % 4);
    } else {
      value = static_cast<uint8_t>(random.Next());
    }
    out[i] = value;
  }
}

// Vertices of 32 bytes: positions on a smooth surface, quantised normals
// and texture coordinates, a few noisy bits in every float.
void VertexBytes(Random& random, uint8_t* out, size_t size, uint64_t offset) {
  uint8_t vertex[32];
  for (size_t i = 0; i < size;) {
    uint64_t index = (offset + i) / 32;
    size_t from = (offset + i) % 32;
    float x = static_cast<float>(index % 1024);
    float z = static_cast<float>(index / 1024 % 1024);
    float y = 8.0f * std::sin(x * 0.05f) * std::cos(z * 0.03f);
    float position[3] = {x, y, z};
    memcpy(vertex, position, 12);
    for (int b = 0; b < 12; b += 4) vertex[b] ^= static_cast<uint8_t>(random.Next() & 0x0F);
    for (int b = 12; b < 24; ++b) vertex[b] = static_cast<uint8_t>(127 + (random.Next() % 9));
    uint16_t uv[4] = {static_cast<uint16_t>(x * 64), static_cast<uint16_t>(z * 64), 0, 0xFFFF};
    memcpy(vertex + 24, uv, 8);
    size_t n = 32 - from < size - i ? 32 - from : size - i;
    memcpy(out + i, vertex + from, n);
    i += n;
  }
}

std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Hex(Random& random, size_t bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < bytes; ++i) {
    uint8_t byte = static_cast<uint8_t>(random.Next());
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

std::string Numbered(const char* stem, uint64_t number) {
  char text[64];
  snprintf(text, sizeof(text), "%s_%04llu", stem, static_cast<unsigned long long>(number));
  return text;
}

class Workload {
 public:
  Workload(std::filesystem::path folder, uint64_t seed)
      : folder_(std::move(folder)), random_(seed), buffer_(kMiB) {}

  bool Open() {
    map_ = fopen((folder_ / "Stream.xml").string().c_str(), "w");
    if (map_ == nullptr) return Fail("Stream.xml");
    fputs("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\" ?>\n<StreamMap>\n", map_);
    return true;
  }

  bool Close() {
    fputs("</StreamMap>\n", map_);
    bool ok = ferror(map_) == 0;
    ok = fclose(map_) == 0 && ok;
    map_ = nullptr;
    return ok || Fail("Stream.xml");
  }

  // One generic resource, recorded as extraction records it (numbered
  // file, "raw" flag), or without flag and name as a hand-written map may.
  bool Generic(const char* type, const std::string& name, uint64_t size, Producer producer) {
    std::string path = std::string(type) + "_" + std::to_string(typeCount_[type]++) + ".bin";
    bool raw = random_.Chance(75);
    Begin(type);
    if (!name.empty()) Element("Name", name);
    Element("Path", path);
    if (raw) Element("Flag", "raw");
    End();
    return WriteFile(path, size, producer);
  }

  // A texture without a mipmap.
  bool SmallTexture(uint64_t number, uint64_t size, uint64_t* written) {
    *written = size;
    std::string name = Numbered("tex_small", number) + ".dds";
    Begin("Texture");
    Element("Path", name);
    Element("Header", Hex(random_, 10));
    End();
    return WriteFile(name, size, ImageBytes);
  }

  // A texture and, for half of them, a mipmap of four times its size; the
  // bytes written go to *written.
  bool Texture(uint64_t number, uint64_t size, uint64_t* written) {
    *written = size;
    std::string name = Numbered("tex_city", number) + ".dds";
    Begin("Texture");
    Element("Path", name);
    Element("Header", Hex(random_, 10));
    End();
    if (!WriteFile(name, size, ImageBytes)) return false;
    if (!random_.Chance(50)) return true;
    *written += size * 4;
    Begin("Mipmap");
    Element("Name", name);
    Element("Path", "MIP_" + name);
    Element("Header", Hex(random_, 9));
    End();
    return WriteFile("MIP_" + name, size * 4, ImageBytes);
  }

  bool Sound(uint64_t number, uint64_t size) {
    std::string base = Numbered("ambient", number);
    return NamedFile("Sound", "sounds/city/" + base, base + ".fsb", size, NoiseBytes);
  }

  bool AudioSectors(uint64_t number, uint64_t size) {
    std::string base = Numbered("harbour", number);
    return NamedFile("AudioSectors", "streams/" + base, base, size, NoiseBytes);
  }

  bool MemFile(uint64_t number, uint64_t size) {
    std::string base = Numbered("memfile", number) + ".bin";
    Producer producer = random_.Chance(50) ? RecordBytes : TextBytes;
    return NamedFile("MemFile", "config/" + base, base, size, producer);
  }

  // A directory of script files; returns the bytes written through *size.
  bool Script(uint64_t number, uint64_t* size) {
    std::string directory = "scripts/city/" + Numbered("district", number);
    Begin("Script");
    Element("Path", directory);
    std::vector<std::pair<std::string, uint64_t>> files;
    uint64_t count = random_.Between(3, 12);
    *size = 0;
    for (uint64_t i = 0; i < count; ++i) {
      std::string base = Numbered("script", scriptFiles_++) + ".lua";
      uint64_t bytes = random_.Between(1024, 24 * 1024);
      fprintf(map_, "        <Script>\n");
      fprintf(map_, "            <Name>%s</Name>\n", XmlEscaped(directory + "/" + base).c_str());
      fprintf(map_, "            <Path>%s</Path>\n", XmlEscaped(base).c_str());
      fprintf(map_, "        </Script>\n");
      files.emplace_back(base, bytes);
      *size += bytes;
    }
    End();
    for (const auto& file : files) {
      if (!WriteFile(file.first, file.second, TextBytes)) return false;
    }
    return true;
  }

  Random& random() { return random_; }

 private:
  // A resource that keeps its own name in its payload: the record holds
  // that name whole and the file's name.
  bool NamedFile(const char* type, const std::string& name, const std::string& path, uint64_t size,
                 Producer producer) {
    Begin(type);
    Element("Name", name);
    Element("Path", path);
    End();
    return WriteFile(path, size, producer);
  }

  void Begin(const char* type) {
    fprintf(map_, "    <Resource>\n");
    Element("Type", type);
  }
  void Element(const char* name, const std::string& text) {
    fprintf(map_, "        <%s>%s</%s>\n", name, XmlEscaped(text).c_str(), name);
  }
  void End() { fprintf(map_, "    </Resource>\n"); }

  bool WriteFile(const std::string& name, uint64_t size, Producer producer) {
    std::string path = (folder_ / name).string();
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) return Fail(path);
    bool ok = true;
    for (uint64_t offset = 0; offset < size && ok;) {
      size_t piece = size - offset < kMiB ? static_cast<size_t>(size - offset) : kMiB;
      producer(random_, buffer_.data(), piece, offset);
      ok = fwrite(buffer_.data(), 1, piece, file) == piece;
      offset += piece;
    }
    ok = fclose(file) == 0 && ok;
    return ok || Fail(path);
  }

  static bool Fail(const std::string& path) {
    fprintf(stderr, "make_workload: cannot write %s: %s\n", path.c_str(), strerror(errno));
    return false;
  }

  std::filesystem::path folder_;
  Random random_;
  std::vector<uint8_t> buffer_;
  FILE* map_ = nullptr;
  std::map<std::string, unsigned> typeCount_;
  uint64_t scriptFiles_ = 0;
};

// Shares of the total, in percent; the vertex pool takes the rest.
enum Kind { kSmallGeneric, kTexture, kSound, kAudioSectors, kScript, kMemFile, kKinds };
const unsigned kShare[kKinds] = {15, 30, 17, 3, 5, 5};
const char* const kKindName[kKinds] = {"small generic", "texture/mipmap", "sound",
                                       "audio sectors", "script",         "memory file"};

struct SmallType {
  const char* type;
  Producer producer;
};
const SmallType kSmallTypes[] = {
    {"Table", RecordBytes},
    {"XML", XmlBytes},
    {"FrameResource", RecordBytes},
    {"FrameNameTable", TextBytes},
    {"Collisions", VertexBytes},
    {"ItemDesc", XmlBytes},
    {"EntityDataStorage", NoiseBytes},
    {"Actors", RecordBytes},
};

// A kind with budget left, drawn with the weight of what it has left, so
// that the kinds stay mixed from the first resource to the last; -1 when
// every budget is spent.
int PickKind(Random& random, const int64_t left[kKinds]) {
  uint64_t sum = 0;
  for (int k = 0; k < kKinds; ++k) sum += left[k] > 0 ? static_cast<uint64_t>(left[k]) : 0;
  if (sum == 0) return -1;
  uint64_t pick = random.Next() % sum;
  for (int k = 0; k < kKinds; ++k) {
    uint64_t weight = left[k] > 0 ? static_cast<uint64_t>(left[k]) : 0;
    if (pick < weight) return k;
    pick -= weight;
  }
  return -1;
}

bool Generate(Workload& workload, uint64_t total, uint64_t* written, uint64_t* resources) {
  Random& random = workload.random();
  int64_t left[kKinds];
  for (int k = 0; k < kKinds; ++k) left[k] = static_cast<int64_t>(total / 100 * kShare[k]);
  uint64_t poolSize = total / 4;
  // Small workloads (for trials) keep their mix with smaller sound banks
  // and textures; from 256 MiB on they reach 4 MiB and 1 MiB.
  uint64_t largestSound = total / 64 < 4 * kMiB ? total / 64 : 4 * kMiB;
  if (largestSound < 256 * 1024) largestSound = 256 * 1024;
  uint64_t largestTexture = 4;
  while (largestTexture > 0 && (uint64_t{4096} << (2 * largestTexture)) > total / 256) {
    --largestTexture;
  }
  bool poolDone = false;
  uint64_t count[kKinds] = {};
  *written = 0;
  *resources = 0;
  for (;;) {
    // The vertex pool comes once two fifths of the workload are written.
    if (!poolDone && *written >= total / 100 * 40) {
      if (!workload.Generic("VertexBufferPool", "/sds/city/city_vertex_pool.vbp", poolSize,
                            VertexBytes)) {
        return false;
      }
      *written += poolSize;
      ++*resources;
      poolDone = true;
    }
    int kind = PickKind(random, left);
    if (kind < 0) break;
    uint64_t number = count[kind]++;
    uint64_t size = 0;
    bool ok = true;
    switch (kind) {
      case kSmallGeneric: {
        const SmallType& small =
            kSmallTypes[random.Next() % (sizeof(kSmallTypes) / sizeof(kSmallTypes[0]))];
        size =
            random.Chance(80) ? random.Between(64, 8 * 1024) : random.Between(8 * 1024, 96 * 1024);
        std::string name = random.Chance(10) ? std::string() : Numbered("/sds/city/res", number);
        ok = workload.Generic(small.type, name, size, small.producer);
        break;
      }
      case kTexture: {
        // 4 KiB to 1 MiB of image, behind a header of 128 bytes.
        uint64_t image = 128 + (uint64_t{4096} << (2 * random.Between(0, largestTexture)));
        ok = workload.Texture(number, image, &size);
        break;
      }
      case kSound:
        size = random.Between(128 * 1024, largestSound);
        ok = workload.Sound(number, size);
        break;
      case kAudioSectors:
        size = random.Between(64 * 1024, 1 * kMiB);
        ok = workload.AudioSectors(number, size);
        break;
      case kScript:
        ok = workload.Script(number, &size);
        break;
      case kMemFile:
        size = random.Between(4 * 1024, 256 * 1024);
        ok = workload.MemFile(number, size);
        break;
    }
    if (!ok) return false;
    left[kind] -= static_cast<int64_t>(size);
    *written += size;
    ++*resources;
  }
  for (int k = 0; k < kKinds; ++k) {
    printf("  %-15s %6llu records\n", kKindName[k], static_cast<unsigned long long>(count[k]));
  }
  return true;
}

// `count` small resources of four kinds in turn.
bool GenerateSmall(Workload& workload, uint64_t count) {
  Random& random = workload.random();
  for (uint64_t i = 0; i < count; ++i) {
    uint64_t size = random.Between(16, 255);
    bool ok = true;
    switch (i % 4) {
      case 0:
        ok = workload.Generic("Table", Numbered("/sds/city/table", i), size, RecordBytes);
        break;
      case 1: {
        uint64_t written = 0;
        ok = workload.SmallTexture(i, 128 + size, &written);
        break;
      }
      case 2:
        ok = workload.MemFile(i, size);
        break;
      case 3:
        ok = workload.Sound(i, size);
        break;
    }
    if (!ok) return false;
  }
  printf("  %llu small resources of four kinds\n", static_cast<unsigned long long>(count));
  return true;
}

// Three small resources, the middle one named by a name of `megabytes` MiB:
// what a name costs should be about its own size, not a multiple of it.
bool GenerateLongName(Workload& workload, uint64_t megabytes) {
  std::string name = "/sds/long/" + std::string(megabytes * kMiB, 'n');
  bool ok = workload.Generic("Table", "/sds/long/first", 64, RecordBytes) &&
            workload.Generic("Table", name, 64, RecordBytes) &&
            workload.Generic("Table", "/sds/long/last", 64, RecordBytes);
  printf("  3 resources, one named by %llu MiB\n", static_cast<unsigned long long>(megabytes));
  return ok;
}

int Usage() {
  fprintf(stderr,
          "usage: make_workload [--megabytes N] [--seed S] <folder>\n"
          "       make_workload --small N [--seed S] <folder>\n"
          "       make_workload --long-name N [--seed S] <folder>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t megabytes = 256;
  uint64_t small = 0;
  uint64_t longName = 0;
  uint64_t seed = 0x5D5B3EC4ull;
  const char* folder = nullptr;
  for (int i = 1; i < argc; ++i) {
    if ((strcmp(argv[i], "--megabytes") == 0 || strcmp(argv[i], "--seed") == 0 ||
         strcmp(argv[i], "--small") == 0 || strcmp(argv[i], "--long-name") == 0) &&
        i + 1 < argc) {
      char* end = nullptr;
      uint64_t value = strtoull(argv[i + 1], &end, 0);
      if (*end != '\0') return Usage();
      if (strcmp(argv[i], "--megabytes") == 0) {
        megabytes = value;
      } else if (strcmp(argv[i], "--small") == 0) {
        small = value;
      } else if (strcmp(argv[i], "--long-name") == 0) {
        longName = value;
      } else {
        seed = value;
      }
      ++i;
    } else if (argv[i][0] != '-' && folder == nullptr) {
      folder = argv[i];
    } else {
      return Usage();
    }
  }
  if (folder == nullptr || megabytes == 0) return Usage();

  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    fprintf(stderr, "make_workload: cannot create %s: %s\n", folder, error.message().c_str());
    return 1;
  }
  Workload workload(folder, seed);
  if (small > 0) {
    printf("workload in %s (%llu small resources, seed %llu):\n", folder,
           static_cast<unsigned long long>(small), static_cast<unsigned long long>(seed));
    return workload.Open() && GenerateSmall(workload, small) && workload.Close() ? 0 : 1;
  }
  if (longName > 0) {
    printf("workload in %s (a name of %llu MiB):\n", folder,
           static_cast<unsigned long long>(longName));
    return workload.Open() && GenerateLongName(workload, longName) && workload.Close() ? 0 : 1;
  }
  uint64_t written = 0;
  uint64_t resources = 0;
  printf("workload in %s (%llu MiB requested, seed %llu):\n", folder,
         static_cast<unsigned long long>(megabytes), static_cast<unsigned long long>(seed));
  if (!workload.Open() || !Generate(workload, megabytes * kMiB, &written, &resources) ||
      !workload.Close()) {
    return 1;
  }
  printf("  %llu resources, %.1f MiB of files\n", static_cast<unsigned long long>(resources),
         static_cast<double>(written) / kMiB);
  return 0;
}
