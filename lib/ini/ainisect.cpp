// AINISECT: the reader of one INI or INF section, in key-list or whole-file mode.

#include <cstring>

#include "ini/blank.h"
#include "nvxmoded.h"
#include "services/handles.h"
#include "services/msgnum.h"

namespace {

constexpr int32_t kNameListSize = 3000;
constexpr int kNameListRequest = 2998;
// A value or line of 255 characters, its NUL and the end mark of the field-list form.
constexpr int32_t kValueBufSize = 257;
constexpr size_t kMaxLine = 255;
constexpr int32_t kMaxFileSize = 64000;
constexpr char kEndMark = '\x01';
constexpr char kCtrlZ = '\x1A';
// Longest section name whose header BRACKETSECT can hold.
constexpr size_t kMaxSectionName = 81;

// Marks "names available" in key-list mode: an empty text, so that a NEXTLINE after a key-list READ ends
// at once instead of reading through the marker.
char g_namesMarker[1] = {'\0'};

// The header search: the first match of the pattern from `from` on that no ';' precedes on its line.
char* FindHeader(const char* text, const char* from, const char* pattern)
{
  const size_t patternLength = strlen(pattern);
  for (;;) {
    char* match = STRSTRHC(from, pattern);
    if (!match) return nullptr;
    bool inComment = false;
    for (const char* back = match; back > text;) {
      --back;
      if (nvx::IsLineBreak(*back)) break;
      if (*back == ';') {
        inComment = true;
        break;
      }
    }
    if (!inComment) return match;
    from = match + patternLength;
  }
}

bool OnlyBlanks(const char* begin, const char* end)
{
  for (const char* p = begin; p < end; ++p)
    if (!nvx::IsBlank(*p)) return false;
  return true;
}

}  // namespace

// AINISECT::AINISECT (NVXMODED)
AINISECT::AINISECT() = default;

// AINISECT::~AINISECT (NVXMODED)
AINISECT::~AINISECT()
{
  DELSTR(nameList);
  DELSTR(valueBuf);
  DELSTR(fileName);
  DELSTR(sectionName);
  DELSTR(fileText);
}

// AINISECT::READ (NVXMODED)
int16_t AINISECT::READ(const char* file, const char* section, int16_t keyList)
{
  if (!file || !section) return 0;
  if (!valueBuf) valueBuf = INEWSTR(kValueBufSize);
  fileName = DELSTR(fileName);
  fileName = NEWSTR(file);
  sectionName = DELSTR(sectionName);
  sectionName = NEWSTR(section);
  curName = nullptr;
  curField = nullptr;
  linePos = nullptr;

  if (keyList) {
    if (!nameList) nameList = INEWSTR(kNameListSize);
    const int length = GetPrivateProfileString(sectionName, nullptr, "~", nameList, kNameListRequest, fileName);
    if (length == 1 && nameList[0] == '~') {
      nameList[0] = '\0';
      return 0;
    }
    linePos = g_namesMarker;
    return 1;
  }

  nameList = DELSTR(nameList);
  if (!fileText) {
    int16_t failure = 0;
    const HFILE file16 = _lopen(fileName, OF_READ | OF_SHARE_DENY_WRITE);
    if (file16 == HFILE_ERROR) {
      failure = nvx::MSG_BAD_FORMAT;
    } else {
      const DosFile closer(file16);
      const LONG length = _llseek(file16, 0, SEEK_END_);
      if (length < 0) {
        failure = nvx::MSG_BAD_FORMAT;
      } else if (length > kMaxFileSize) {
        failure = nvx::MSG_TOO_LARGE;
      } else {
        _llseek(file16, 0, SEEK_SET_);
        char* text = INEWSTR(length + 1);
        const UINT got = _lread(file16, text, static_cast<UINT>(length));
        if (got != static_cast<UINT>(length)) {
          // A short read leaves no text behind, so a later READ of this object tries the file again.
          DELSTR(text);
          failure = nvx::MSG_CANT_READ;
        } else {
          // ^Z characters at the end of a file read as its end.
          text[length] = '\0';
          for (LONG i = length - 1; i >= 0 && text[i] == kCtrlZ; --i) text[i] = '\0';
          fileText = text;
        }
      }
    }
    if (failure) {
      RESMESSAGEBOX(failure, fileName, nullptr, MB_OK);
      return 0;
    }
  }

  // No header can match a name too long for BRACKETSECT's buffer.
  if (strlen(sectionName) > kMaxSectionName) return 0;
  char* header = FindHeader(fileText, fileText, BRACKETSECT(sectionName));
  if (!header) return 0;
  char* end = FindHeader(fileText, header + 1, "[");
  sectionEnd = end ? end : fileText + strlen(fileText);
  linePos = SKIPCRLF(header, sectionEnd);
  return 1;
}

// AINISECT::NEXTNAME (NVXMODED)
char* AINISECT::NEXTNAME()
{
  if (!linePos || !nameList) return nullptr;
  curName = curName ? curName + strlen(curName) + 1 : nameList;
  if (curName >= nameList + kNameListSize || !*curName) {
    curName = nullptr;
    return nullptr;
  }
  GetPrivateProfileString(sectionName, curName, "\x01", valueBuf, 256, fileName);
  if (valueBuf[0] == kEndMark) {
    valueBuf[0] = '\0';
    valueBuf[1] = kEndMark;
  } else {
    const size_t end = strnlen(valueBuf, kMaxLine);
    valueBuf[end] = '\0';
    valueBuf[end + 1] = kEndMark;
  }
  curField = nullptr;
  return curName;
}

// AINISECT::VALUE (NVXMODED)
char* AINISECT::VALUE() { return valueBuf; }

// AINISECT::NEXTLINE (NVXMODED)
// A comment that follows text on the same line ends the line at its line break. Characters beyond the
// 255 that valueBuf holds are read over and dropped. Lines of blanks and comment-only lines give their blanks
// and line breaks to the start of the next line; at the end of the section or the file, with no line after
// them, they come back as a line of blanks of their own (one empty field once trimmed). Empty lines right
// after a line are passed over with its line break.
char* AINISECT::NEXTLINE()
{
  curField = nullptr;
  if (!linePos || !*linePos || linePos == sectionEnd || !valueBuf) return nullptr;

  enum class State { LineStart, Normal, Quoted, Comment, End };
  State state = State::LineStart;
  size_t length = 0;
  while (linePos != sectionEnd && *linePos && state != State::End) {
    const char c = *linePos++;
    if (c == kCtrlZ) {
      // ^Z reads as the end of the text: nothing after it belongs to the section.
      sectionEnd = linePos;
      break;
    }
    switch (state) {
      case State::LineStart:
        if (nvx::IsBlank(c)) break;
        state = State::Normal;
        [[fallthrough]];
      case State::Normal:
        if (c == '"')
          state = State::Quoted;
        else if (c == ';')
          state = State::Comment;
        else if (nvx::IsLineBreak(c))
          state = State::End;
        break;
      case State::Quoted:
        if (c == '"')
          state = State::Normal;
        else if (nvx::IsLineBreak(c))
          state = State::End;
        break;
      case State::Comment:
        if (nvx::IsLineBreak(c)) state = OnlyBlanks(valueBuf, valueBuf + length) ? State::LineStart : State::End;
        break;
      case State::End:
        break;
    }
    const bool copy = state == State::Normal || state == State::Quoted || (state == State::LineStart && c != '\t');
    if (copy && length < kMaxLine) valueBuf[length++] = c;
  }
  valueBuf[length] = '\0';
  valueBuf[length + 1] = kEndMark;
  while (linePos != sectionEnd && nvx::IsLineBreak(*linePos)) ++linePos;
  return length ? valueBuf : nullptr;
}

// AINISECT::NEXTFIELD (NVXMODED)
char* AINISECT::NEXTFIELD(int16_t skip)
{
  if (!valueBuf) return nullptr;
  char* field = nullptr;
  for (int i = 0; i <= skip; ++i) {
    if (!curField) {
      TOKENIZE(valueBuf, kEndMark);
      curField = valueBuf;
    } else if (*curField == kEndMark) {
      return nullptr;
    }
    field = curField;
    curField += strlen(curField) + 1;
    field = TRIM(field);
  }
  return field;
}

// ---- Where the reader stands (for tools that report line numbers) ---------------------------------------

namespace {

// The offset of a position inside the loaded text, or -1 for a position outside it (the key-list marker,
// or none).
int32_t OffsetInText(const char* text, const char* position)
{
  if (!text || !position) return -1;
  const size_t length = strlen(text);
  if (position < text || position > text + length) return -1;
  return static_cast<int32_t>(position - text);
}

}  // namespace

int32_t AINISECT::LineOffset() const { return OffsetInText(fileText, linePos); }

int32_t AINISECT::SectionEndOffset() const
{
  return OffsetInText(fileText, linePos) < 0 ? -1 : OffsetInText(fileText, sectionEnd);
}

int16_t AINISECT::TextLoaded() const { return fileText ? 1 : 0; }
