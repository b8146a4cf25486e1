// The confirmation step: the chosen row and rate are put to the user (TRYMODE) and recorded in system.ini
// [Norvo]: DisplayIndex before the question, the refresh key and "frequency" once the mode is accepted.

#include <cstdio>
#include <cstring>

#include "nvxmoded.h"
#include "select/avidselwindow.h"
#include "select/catalogue.h"
#include "select/drvlistdialog.h"
#include "select/globals.h"

namespace {

constexpr size_t kTextSize = 256;   // the caller's text buffer: 255 characters and the terminator

// A failed write is not reported: the mode itself is still applied.
void WriteNumber(const char* key, int value)
{
  char number[16];
  snprintf(number, sizeof(number), "%d", value);
  WritePrivateProfileString(kNorvoSection, key, number, WindowsPaths.systemIni);
}

const RateSet& SetOfEntry(DisplayEntry entry) { return g_rateTable[g_rateSetIndex[entry.value]]; }

}  // namespace

DisplayEntry ConfirmChoice(ModeRow row, int16_t rateRow, uint16_t rateSelection, char* text,
                           int16_t* chosenRateIndex, const TryModeFn& tryMode)
{
  const DisplayEntry entry = EntryOfRow(row);
  if (entry.value < 0 || !text) return DisplayEntry{};
  const RateSet& set = SetOfEntry(entry);

  int16_t chosenRate = -1;
  if (rateSelection) {
    chosenRate = RATELABELINDEX(entry.value, rateRow);
    // A rate-list row past the offered labels names no rate: nothing is chosen then.
    if (chosenRate >= kRateLabelSlots || (chosenRate >= 0 && set.labels[chosenRate][0] == '\0')) chosenRate = -1;
    *chosenRateIndex = chosenRate;
  }

  // Recorded before the question, so that a mode rejected in the preview is still preselected next time.
  WriteNumber("DisplayIndex", entry.value + 1);

  const RateSet* chosenSet = nullptr;
  if (chosenRate >= 0) {
    chosenSet = &set;
    const size_t length = strnlen(text, kTextSize - 1);
    snprintf(text + length, kTextSize - length, "\r\n at Refresh Rate: %s.", set.labels[chosenRate]);
  }

  // With rate selection off the preview keeps the board's rate (-1), whatever rate was chosen before the
  // rate list was switched off.
  if (!tryMode(entry.value, rateSelection ? *chosenRateIndex : int16_t{-1}, text)) {
    text[0] = '\0';
    return DisplayEntry{};
  }

  if (chosenSet) {
    char key[kRefreshKeySize];
    REFRESHKEY(key, chosenSet->width, chosenSet->colors);
    // The rate in Hz: the label without its " Hz".
    char hz[kRateLabelSize];
    const char* label = chosenSet->labels[chosenRate];
    const size_t length = strnlen(label, kRateLabelSize - 1);
    const size_t kept = length > 3 ? length - 3 : 0;
    memcpy(hz, label, kept);
    hz[kept] = '\0';
    WritePrivateProfileString(kNorvoSection, key, hz, WindowsPaths.systemIni);
  }

  if (entry.value < g_modeCount) {
    if (!chosenSet) chosenRate = set.currentRate;
    if (chosenRate <= 0) chosenRate = FIRSTOFFEREDRATE(entry.value);
    WriteNumber("frequency", chosenRate);
  }
  return entry;
}

// CONFIRMMODE
// Answers the entry to apply (its position among the [display] keys), or -1. Without a text buffer or a
// chosen row the dialog is dropped; an empty row text or a rejected mode leaves it open for another choice.
int16_t AVIDSELWINDOW::CONFIRMMODE(char* text)
{
  const ModeRow row{m_modeDialog ? m_modeDialog->GETSELECTION(0) : int16_t{-1}};
  if (!text || !m_modeDialog || EntryOfRow(row).value < 0) {
    m_dialogReady = 0;
    DropModeDialog();
    return -1;
  }
  text[0] = '\0';
  m_modeDialog->GETSELECTEDMODETEXT(text);
  if (!text[0]) return -1;

  // The configuration as it is before the confirmation's first write is kept as the way back.
  KeepLastGood(m_lastGood, m_infPath, EntryOfRow(row).value);
  const DisplayEntry entry =
      ConfirmChoice(row, m_modeDialog->GETSELECTION(1), m_rateSelection, text, &m_chosenRateIndex,
                    [this](int16_t modeEntry, int16_t rateIndex, char* modeText) {
                      return TRYMODE(modeEntry, rateIndex, modeText);
                    });
  if (entry.value < 0) return -1;
  m_dialogReady = 0;
  DropModeDialog();
  return entry.value;
}
