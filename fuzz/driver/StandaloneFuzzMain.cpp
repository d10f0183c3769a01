// Runs a libFuzzer target without libFuzzer: seeded random inputs (bytes and
// UTF-16-ish text), plus any files named on the command line as a corpus.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Defined by the fuzz target linked with this driver; C linkage makes the names match.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Runs the named files first, then the random inputs. A target reports a broken rule by aborting,
// so the closing line prints only when every input has passed.
int main(int argc, char **argv)
{
    // With fixed defaults, a run without arguments repeats the same inputs each time.
    long runs = 1000;
    unsigned seed = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        // The prefix is 7 characters long, as is "--seed=", so the number starts at offset 7.
        // "--runs=0" leaves only the files.
        if (std::strncmp(argv[i], "--runs=", 7) == 0)
            runs = std::strtol(argv[i] + 7, nullptr, 10);
        else if (std::strncmp(argv[i], "--seed=", 7) == 0)
            seed = static_cast<unsigned>(std::strtoul(argv[i] + 7, nullptr, 10));
        else
            files.emplace_back(argv[i]);
    }
    for (const auto &file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    // One generator feeds all runs in turn, so repeating a failing run takes the same seed and at
    // least as many runs.
    std::mt19937 rng(seed);
    // Interesting code units: ASCII, digits, punctuation, CJK, kana, surrogates, spaces.
    const uint16_t pool[] = {'a',    'Z',    '0',    '9',    ' ',    '\n',   '\r',   '\t',   '.',    ',',    ':',
                             '-',    '$',    '%',    '/',    '\'',   '(',    ')',    '[',    ']',    0x00A0, 0x00AD,
                             0x3000, 0x4E00, 0x4EBA, 0x5DE5, 0x3042, 0x30AB, 0x30FC, 0xFF08, 0xFF09, 0x3010, 0x3011,
                             0xD83D, 0xDE00, 0xDC00, 0xFEFF, 0x2028, 0x0301, 0x05D0, 0x0130, 0x3007, 0x4E24};
    std::vector<uint8_t> buffer;
    for (long run = 0; run < runs; ++run) {
        // Counts code units in text runs and bytes in the others, so 255 means 510 bytes or 255.
        const size_t length = rng() % 256;
        buffer.clear();
        const bool text = run % 2 == 0;
        for (size_t i = 0; i < length; ++i) {
            if (text) {
                // One unit in four is any 16-bit value and the rest come from the pool, so
                // surrogates without a partner turn up as well.
                const uint16_t unit = (rng() % 4 == 0) ? static_cast<uint16_t>(rng()) : pool[rng() % std::size(pool)];
                // Low byte first, the order in which fuzzUtf16 joins the pairs: 0x4E00 is stored
                // as 00 4E.
                buffer.push_back(static_cast<uint8_t>(unit & 0xFF));
                buffer.push_back(static_cast<uint8_t>(unit >> 8));
            } else {
                buffer.push_back(static_cast<uint8_t>(rng()));
            }
        }
        LLVMFuzzerTestOneInput(buffer.data(), buffer.size());
    }
    std::printf("fuzz driver: %ld random runs, %zu corpus files, no crash\n", runs, files.size());
    return 0;
}
