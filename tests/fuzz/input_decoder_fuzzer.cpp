// The terminal input decoder on any bytes in any pieces at any times, fed as the terminal host
// feeds it: each piece at its time, the held sequence settled at its deadline when the next
// piece comes later. What it must never do, whatever the bytes:
// - report the mouse from bytes without a mouse report's introducer (CSI < or CSI M): one
//   report at most per introducer;
// - hold a half sequence past its timeout: after the pause a plain letter is that letter;
// - let a sequence begun before take a byte that cannot belong to it: a key right after any
//   bytes, in the same read, is that key;
// - depend on how the bytes were cut, as long as every piece comes in time (inputs shorter
//   than the longest sequence it waits for, so that dropping a runaway sequence plays no part);
// - make a keystroke with neither a character nor a scan code, or buttons the mouse lacks;
// - make more than the three arrows of a wheel step out of one byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/input_decoder.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using frontend::InputDecoder;
using frontend::InputEvent;

constexpr uint64_t timeoutUs = InputDecoder::escapeTimeoutUs;
// The decoder drops a sequence that grows this long without an end.
constexpr size_t longestSequence = 64;

// Gaps between pieces: none, well inside the Esc timeout, and around and beyond it.
constexpr uint64_t gaps[8] = {0, 0, 1, 10'000, timeoutUs - 1, timeoutUs, timeoutUs + 1, 200'000};

struct Piece {
    std::string bytes;
    uint64_t atUs;
};

// Each piece: a control byte (its gap in the low 3 bits, its length - 1 in the next 5), then
// its bytes.
std::vector<Piece> piecesOf(fuzz::Bytes& in) {
    std::vector<Piece> pieces;
    uint64_t now = 1'000'000;
    while (!in.empty()) {
        const uint8_t control = in.byte();
        now += gaps[control & 7];
        const std::string_view bytes = in.take((control >> 3) + 1u);
        if (!bytes.empty())
            pieces.push_back({std::string(bytes), now});
    }
    return pieces;
}

// As the terminal host does: what is held is settled once its deadline has passed, before
// the next bytes are read.
std::vector<InputEvent> decode(InputDecoder& d, const std::vector<Piece>& pieces) {
    std::vector<InputEvent> events;
    for (const Piece& p : pieces) {
        if (const auto deadline = d.deadline(); deadline && *deadline <= p.atUs)
            d.expire(*deadline);
        d.feed(p.bytes, p.atUs);
        for (const InputEvent& e : d.take())
            events.push_back(e);
    }
    return events;
}

size_t count(std::string_view text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

bool same(const InputEvent& a, const InputEvent& b) {
    if (a.kind != b.kind)
        return false;
    if (a.kind == InputEvent::Kind::Mouse)
        return a.mouse == b.mouse;
    return a.key.ch == b.key.ch && a.key.scan == b.key.scan && a.key.flags == b.key.flags;
}

void checkEvents(const std::vector<InputEvent>& events, std::string_view stream) {
    size_t mouse = 0;
    for (const InputEvent& e : events) {
        if (e.kind == InputEvent::Kind::Mouse) {
            ++mouse;
            if ((e.mouse.buttons & ~7u) != 0)
                fuzz::fail("mouse buttons %02X", e.mouse.buttons);
        } else if (e.key.ch == 0 && e.key.scan == 0) {
            fuzz::fail("a keystroke with neither character nor scan code");
        }
    }
    const size_t introducers = count(stream, "\x1B[<") + count(stream, "\x1B[M");
    if (mouse > introducers)
        fuzz::fail("%zu mouse reports from %zu introducers", mouse, introducers);
    if (events.size() > 3 * stream.size())
        fuzz::fail("%zu events from %zu bytes", events.size(), stream.size());
}

// A pause beyond the timeout settles everything: nothing is held after it, and a letter then
// is the letter alone.
void checkRecovers(InputDecoder& d, uint64_t afterPauseUs) {
    if (d.deadline())
        fuzz::fail("bytes still held after the timeout");
    d.feed("q", afterPauseUs);
    const std::vector<InputEvent> events = d.take();
    if (events.size() != 1 || events[0].kind != InputEvent::Kind::Key || events[0].key.ch != 'q' ||
        events[0].key.scan != 0x10 || events[0].key.flags != 0)
        fuzz::fail("a q after the pause gave %zu events", events.size());
    if (d.deadline())
        fuzz::fail("a q is held");
}

// A key's bytes right after any others, in the same read, are that key: no sequence begun
// before takes a byte that cannot belong to it. But for what may rightly take them: an Esc
// just before (the key with Alt), and the three bytes after an old-style mouse report's CSI M,
// which may be anything.
void checkKeysSurviveWhatCameBefore(std::string_view stream) {
    if (!stream.empty() && stream.back() == '\x1B')
        return;
    const size_t report = stream.rfind("\x1B[M");
    if (report != std::string_view::npos && report + 6 > stream.size())
        return;
    static const struct {
        const char* bytes;
        machine::KeyStroke key;
    } keys[] = {{"\x1B[A", {0, 0x48, 0}}, {"\r", {0x0D, 0x1C, 0}}};
    for (const auto& k : keys) {
        InputDecoder d;
        d.feed(std::string(stream) + k.bytes, 0);
        d.expire(timeoutUs);
        const std::vector<InputEvent> events = d.take();
        const bool found = !events.empty() && events.back().kind == InputEvent::Kind::Key &&
                           events.back().key.ch == k.key.ch &&
                           events.back().key.scan == k.key.scan &&
                           events.back().key.flags == k.key.flags;
        if (!found)
            fuzz::fail("the key %s after %zu bytes was lost", k.bytes[0] == '\r' ? "Enter" : "Up",
                       stream.size());
    }
}

// The same bytes in one piece and in the fuzzer's pieces, all at one time.
void checkCutsDoNotMatter(const std::vector<Piece>& pieces, std::string_view stream) {
    if (stream.size() >= longestSequence)
        return;
    InputDecoder whole, cut;
    whole.feed(stream, 0);
    for (const Piece& p : pieces)
        cut.feed(p.bytes, 0);
    whole.expire(timeoutUs);
    cut.expire(timeoutUs);
    const std::vector<InputEvent> a = whole.take(), b = cut.take();
    if (a.size() != b.size())
        fuzz::fail("%zu events in one piece, %zu in %zu pieces", a.size(), b.size(), pieces.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (!same(a[i], b[i]))
            fuzz::fail("event %zu differs between one piece and %zu", i, pieces.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Bytes in(data, size);
    const std::vector<Piece> pieces = piecesOf(in);
    std::string stream;
    for (const Piece& p : pieces)
        stream += p.bytes;

    InputDecoder d;
    std::vector<InputEvent> events = decode(d, pieces);
    const uint64_t pauseEndUs = (pieces.empty() ? 0 : pieces.back().atUs) + timeoutUs + 1;
    d.expire(pauseEndUs);
    for (const InputEvent& e : d.take())
        events.push_back(e);
    checkEvents(events, stream);
    checkRecovers(d, pauseEndUs + 1);
    checkCutsDoNotMatter(pieces, stream);
    checkKeysSurviveWhatCameBefore(stream);
    return 0;
}
