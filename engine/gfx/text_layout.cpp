/*
 * Turns a styled string into lines of segments placed in pixels, each segment with one font and
 * one colour. LayOut gets runs from ParseRichText or makes a single one, SplitByFace cuts them
 * where the font must change, Split cuts them into words, spaces and newlines, and Breaker fills
 * lines up to the wrap width. LayOut then merges and measures what landed on each line and adds
 * room for the outline. Pieces and fragments carry a run index into the parallel vectors of
 * FacedRuns, so those must keep the same order and length. A missing font yields an empty layout.
 */
#include "engine/gfx/text_layout.h"

#include <algorithm>
#include <cmath>

namespace engine::gfx::text {
namespace {

// Decodes one UTF-8 sequence at text[i] and moves i past it; broken bytes read
// as U+FFFD one byte at a time, so any input makes progress.
char32_t NextCodepoint(std::string_view text, std::size_t& i) {
  // The caller must make sure that i is inside the text.
  const auto byte = static_cast<unsigned char>(text[i]);
  // The lead byte's top bits give the length: 110 means 2, 1110 means 3, 11110 means 4. A stray
  // continuation byte matches none and gets 0.
  int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + std::size_t(length) > text.size()) {
    ++i;
    return 0xFFFD;
  }
  // The shifted mask strips the length bits, leaving 4 bits for a three-byte sequence. E2 82 AC
  // starts as 2, becomes 0x82 and ends as 0x20AC.
  char32_t cp = length == 1 ? byte : byte & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + std::size_t(k)]);
    // Only the lead byte is skipped, so a good character right after a broken one is still
    // decoded.
    if ((next & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  i += std::size_t(length);
  return cp;
}

// Scripts written without spaces may break between any two characters.
bool BreaksAnywhere(char32_t cp) {
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x2FFFF);
}

enum class Kind { Word, Space, Newline };

struct Piece {
  Kind kind = Kind::Word;
  int run = 0;
  std::string text;
  bool breakBefore = true;  // a line may end just before this piece
};

// A word that crosses runs becomes one piece per run, and only its first piece allows a break.
// "ab" in one run followed by "c" in the next gives "ab" with breakBefore true and "c" with false,
// so a change of colour or font does not split the word.
std::vector<Piece> Split(const std::vector<TextRun>& runs) {
  std::vector<Piece> pieces;
  bool glueNext = false;  // the last piece was a word that the next word continues
  for (int r = 0; r < int(runs.size()); ++r) {
    const std::string_view text = runs[std::size_t(r)].text;
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t start = i;
      const char32_t cp = NextCodepoint(text, i);
      const std::string_view bytes = text.substr(start, i - start);
      // Dropped without touching glueNext, so "\r\n" acts as a single newline.
      if (cp == '\r') continue;
      if (cp == '\n') {
        pieces.push_back({Kind::Newline, r, {}, true});
        glueNext = false;
      } else if (cp == ' ' || cp == '\t') {
        // Blanks in a row share one piece within a run, and a tab counts as one space.
        if (!pieces.empty() && pieces.back().kind == Kind::Space && pieces.back().run == r) {
          pieces.back().text += ' ';
        } else {
          pieces.push_back({Kind::Space, r, " ", true});
        }
        glueNext = false;
      } else if (BreaksAnywhere(cp)) {
        pieces.push_back({Kind::Word, r, std::string(bytes), true});
        glueNext = false;
      } else {
        // glueNext is set only after a word piece was added, so back() is valid here.
        if (glueNext && pieces.back().run == r) {
          pieces.back().text += bytes;
        } else {
          pieces.push_back({Kind::Word, r, std::string(bytes), !glueNext});
        }
        glueNext = true;
      }
    }
  }
  return pieces;
}

// Text that cannot be measured counts as zero wide.
int Width(TTF_Font* font, const std::string& text) {
  int w = 0, h = 0;
  if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

struct Fragment {
  int run = 0;
  std::string text;
};

// Fills lines greedily; a wrap of 0 means no limit. Spaces are held back until a word follows
// them, so they neither force a break nor end up at the end of a line. lines and lineRuns grow
// together and start with one empty line. The font vector is held by reference and must outlive
// the breaker.
struct Breaker {
  Breaker(const std::vector<TTF_Font*>& runFonts, int wrapWidth) : fonts(runFonts), wrap(wrapWidth) {}

  const std::vector<TTF_Font*>& fonts;
  int wrap = 0;
  std::vector<std::vector<Fragment>> lines{{}};
  std::vector<int> lineRuns{0};  // whose metrics an empty line takes
  int width = 0;
  std::vector<Fragment> pendingSpaces;
  int pendingWidth = 0;
  bool wrapped = false;  // the current line began where a long line was broken

  bool LineEmpty() const { return lines.back().empty(); }

  // Held spaces are dropped here, whether the line ended by wrapping or by a newline.
  void NewLine(int run, bool byWrap) {
    lines.emplace_back();
    lineRuns.push_back(run);
    wrapped = byWrap;
    width = 0;
    pendingSpaces.clear();
    pendingWidth = 0;
  }

  // The width is passed apart from the fragment so that a word can charge its whole width to its
  // first piece.
  void Put(const Fragment& f, int w) {
    for (Fragment& s : pendingSpaces) lines.back().push_back(std::move(s));
    width += pendingWidth + w;
    pendingSpaces.clear();
    pendingWidth = 0;
    lines.back().push_back(f);
  }

  void Space(const Piece& p) {
    // After a real newline wrapped is false, so indentation typed by the author is kept.
    if (wrapped && LineEmpty()) return;  // a wrapped line does not start with the space it broke at
    pendingSpaces.push_back({p.run, p.text});
    pendingWidth += Width(fonts[std::size_t(p.run)], p.text);
  }

  // A word made of glued pieces (one per run it spans).
  void Word(const std::vector<const Piece*>& word) {
    int w = 0;
    for (const Piece* p : word) w += Width(fonts[std::size_t(p->run)], p->text);
    // With wrap 100, a line at 60, a space of 5 and a word of 40, the sum of 105 moves the word
    // down. An empty line is not left behind, since a fresh line would offer no more room.
    if (wrap > 0 && !LineEmpty() && width + pendingWidth + w > wrap) NewLine(word.front()->run, true);
    if (wrap > 0 && w > wrap) {
      // Longer than a whole line: break it between characters.
      for (const Piece* p : word) {
        std::size_t i = 0;
        while (i < p->text.size()) {
          const std::size_t start = i;
          NextCodepoint(p->text, i);
          Fragment f{p->run, p->text.substr(start, i - start)};
          const int cw = Width(fonts[std::size_t(p->run)], f.text);
          // An empty line accepts a character even if it is wider than the wrap width, so a very
          // narrow block still puts out one character per line instead of looping through empty
          // ones.
          if (!LineEmpty() && width + pendingWidth + cw > wrap) NewLine(p->run, true);
          Put(f, cw);
        }
      }
      return;
    }
    // The word's pieces stay together on this line. The first carries the full width and brings
    // the held spaces with it.
    for (std::size_t k = 0; k < word.size(); ++k) {
      Put({word[k]->run, word[k]->text}, k == 0 ? w : 0);
    }
  }
};

// Splits each run where the face that has its characters' glyphs changes:
// the font first, then each fallback in order. Spaces and line breaks stay
// with the face before them, so a word's spacing comes from one font.
struct FacedRuns {
  // Four parallel vectors, one entry per split run. Face 0 is the style's own font and face k its
  // k-th fallback; sizes are in pixels.
  std::vector<TextRun> runs;
  std::vector<TTF_Font*> fonts;
  std::vector<std::size_t> faces;
  std::vector<int> sizes;
};

// Returns false when a run's primary font is missing, in which case out may already hold earlier
// runs.
bool SplitByFace(const std::vector<TextRun>& runs, const std::vector<int>& sizes, std::size_t fallbackCount,
                 const FontAt& fontAt, FacedRuns& out) {
  for (std::size_t r = 0; r < runs.size(); ++r) {
    TTF_Font* primary = fontAt(0, sizes[r], 0);
    if (primary == nullptr) return false;
    const auto faceOf = [&](char32_t cp) -> std::size_t {
      if (TTF_GlyphIsProvided32(primary, Uint32(cp))) return 0;
      for (std::size_t k = 1; k <= fallbackCount; ++k) {
        TTF_Font* font = fontAt(k, sizes[r], 0);
        if (font != nullptr && TTF_GlyphIsProvided32(font, Uint32(cp))) return k;
      }
      // No face has the glyph, so the character stays with the primary font.
      return 0;
    };
    const std::string_view text = runs[r].text;
    std::size_t i = 0, current = 0;
    bool open = false;
    while (i < text.size()) {
      const std::size_t start = i;
      const char32_t cp = NextCodepoint(text, i);
      const bool spacing = cp == ' ' || cp == '\t' || cp == '\n' || cp == '\r';
      // current starts at 0 for every run, so leading spaces take the primary font.
      const std::size_t face = spacing ? current : faceOf(cp);
      // open is reset per source run, so runs of different style are not joined even when they use
      // the same face.
      if (!open || face != current) {
        TTF_Font* font = face == 0 ? primary : fontAt(face, sizes[r], 0);
        out.runs.push_back({std::string(), runs[r].size, runs[r].color});
        out.fonts.push_back(font);
        out.faces.push_back(face);
        out.sizes.push_back(sizes[r]);
        current = face;
        open = true;
      }
      out.runs.back().text += text.substr(start, i - start);
    }
  }
  return true;
}

}  // namespace

Layout LayOut(std::string_view source, const TextStyle& style, float pixelsPerUnit, const FontAt& fontAt) {
  Layout layout;
  if (source.empty()) return layout;
  // A zero, negative or non-finite scale falls back to one pixel per unit.
  const float scale = pixelsPerUnit > 0.0f && std::isfinite(pixelsPerUnit) ? pixelsPerUnit : 1.0f;
  const std::vector<TextRun> parsed = style.richText ? ParseRichText(source, style.size, style.color)
                                                     : std::vector<TextRun>{{std::string(source), style.size, style.color}};
  // Text made only of tags, such as "<size=20></size>", leaves no runs.
  if (parsed.empty()) return layout;

  // Sizes beyond a screen's height are mistakes; they would only allocate huge glyphs.
  constexpr int MAX_PIXEL_SIZE = 2048;
  // Rounds to whole pixels, at least 1: size 18 at 1.5 pixels per unit gives 27.
  const auto pixelSize = [&](float size) { return std::clamp(int(std::lround(size * scale)), 1, MAX_PIXEL_SIZE); };
  std::vector<int> parsedSizes;
  for (const TextRun& run : parsed) parsedSizes.push_back(pixelSize(run.size));
  FacedRuns faced;
  if (!SplitByFace(parsed, parsedSizes, style.fallbacks.size(), fontAt, faced)) return layout;
  const std::vector<TextRun>& runs = faced.runs;
  const std::vector<TTF_Font*>& fonts = faced.fonts;
  // Measuring below hands these fonts straight to SDL_ttf, so one null ends the layout here.
  for (TTF_Font* font : fonts)
    if (font == nullptr) return layout;

  // Kept at 1 or more, because a small wrap width rounded down to 0 would switch wrapping off.
  Breaker breaker(fonts, style.wrapWidth > 0.0f ? std::max(1, int(std::floor(style.wrapWidth * scale))) : 0);
  const std::vector<Piece> pieces = Split(runs);
  for (std::size_t i = 0; i < pieces.size();) {
    const Piece& p = pieces[i];
    if (p.kind == Kind::Newline) {
      breaker.NewLine(p.run, false);
      ++i;
    } else if (p.kind == Kind::Space) {
      breaker.Space(p);
      ++i;
    } else {
      std::vector<const Piece*> word{&p};
      // Collects the pieces glued to this one. The pointers stay good because pieces no longer
      // changes.
      for (++i; i < pieces.size() && pieces[i].kind == Kind::Word && !pieces[i].breakBefore; ++i) {
        word.push_back(&pieces[i]);
      }
      breaker.Word(word);
    }
  }

  // Merge each line's fragments into one segment per run stretch, then measure.
  const float spacing = std::max(style.lineSpacing, 0.0f);
  int top = 0;
  for (std::size_t l = 0; l < breaker.lines.size(); ++l) {
    Line line;
    int ascent = 0, descent = 0, skip = 0;
    const auto useMetrics = [&](TTF_Font* font) {
      ascent = std::max(ascent, TTF_FontAscent(font));
      // SDL_ttf reports the descent as a negative number, hence the sign change.
      descent = std::max(descent, -TTF_FontDescent(font));
      skip = std::max(skip, TTF_FontLineSkip(font));
    };
    for (const Fragment& f : breaker.lines[l]) {
      // Joins words, spaces and single characters from broken words into one string, so the width
      // taken below is that of the text as a whole and may differ a little from the breaker's sum.
      if (!line.segments.empty() && line.segments.back().font == fonts[std::size_t(f.run)] &&
          line.segments.back().color == runs[std::size_t(f.run)].color) {
        line.segments.back().text += f.text;
      } else {
        line.segments.push_back({f.text, fonts[std::size_t(f.run)], faced.faces[std::size_t(f.run)],
                                 faced.sizes[std::size_t(f.run)], runs[std::size_t(f.run)].color, 0, false});
      }
    }
    // A blank line has no fragments, so it takes its height from the run that opened it.
    if (line.segments.empty()) useMetrics(fonts[std::size_t(breaker.lineRuns[l])]);
    for (Segment& s : line.segments) {
      s.x = line.width;
      s.blank = s.text.find_first_not_of(' ') == std::string::npos;
      line.width += Width(s.font, s.text);
      useMetrics(s.font);
    }
    line.top = top;
    // The line's largest ascent sets the baseline, so mixed sizes stand on the same one.
    line.baseline = top + ascent;
    layout.size.x = std::max(layout.size.x, line.width);
    // The maximum matters when line spacing is small: a tall line may reach lower than the one
    // after it.
    layout.size.y = std::max(layout.size.y, top + ascent + descent);
    // A skip of 30 with spacing 1.2 moves the next line down by 36.
    top += int(std::lround(float(skip) * spacing));
    layout.lines.push_back(std::move(line));
  }
  // An outline wider than a glyph is a mistake in content; it would only cost memory.
  constexpr int MAX_OUTLINE = 64;
  layout.outline = std::clamp(int(std::lround(std::max(style.outlineWidth, 0.0f) * scale)), 0, MAX_OUTLINE);
  for (Line& line : layout.lines) {
    // Only vertical positions take the margin; a segment's x still counts from the left edge of
    // the text.
    line.top += layout.outline;
    line.baseline += layout.outline;
  }
  // The outline lies on both sides, so 3 pixels add 6 to width and height.
  layout.size += 2 * layout.outline;
  return layout;
}

}  // namespace engine::gfx::text
