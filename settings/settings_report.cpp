/*
 * Keeps, for up to four files, the last state told about each, and turns each change of state into
 * one line naming the section, the file, what the state means and, for a problem, the system's
 * text for its error. report_settings_state looks the file up or adds it, and
 * forget_reported_settings_states empties the table so that the next start tells everything
 * afresh.
 */
#include "settings/settings_report.h"

#include "settings/slider_settings.h"

namespace {
void to_debug_output(const wchar_t* line) { OutputDebugStringW(line); }

// The files one start can use: the one beside the plug-in and the per-user one.
constexpr int tracked_files = 4;
constexpr int path_room = 520;

struct ToldState {
  wchar_t file[path_room];
  SettingsState state;
};
ToldState told[tracked_files] = {};
int told_count = 0;

const wchar_t* describe(SettingsState state) {
  switch (state) {
    case SettingsState::fine: return L"works again";
    case SettingsState::unreadable: return L"could not be read; the defaults stand in and only what changes is saved";
    case SettingsState::write_refused: return L"refused a write; it is tried again";
    case SettingsState::fallback: return L"cannot be written; the settings go to the file beside the plug-in";
    case SettingsState::in_memory: return L"cannot be written; the settings are kept in memory and tried again";
    case SettingsState::lost: return L"refused quit's last save; the changes not written are lost";
    case SettingsState::path_too_long: return L"has too long a path; the settings are neither read nor written";
  }
  return L"";
}

ToldState* state_of(const wchar_t* file) {
  for (int i = 0; i < told_count; ++i) {
    if (lstrcmpiW(told[i].file, file) == 0) return &told[i];
  }
  // With four files already tracked, a further file gets no entry, and its states are not told.
  if (told_count == tracked_files) return nullptr;
  ToldState& added = told[told_count++];
  lstrcpynW(added.file, file, path_room);
  // A new entry starts as fine, so a first report of fine prints nothing and a first problem
  // always prints.
  added.state = SettingsState::fine;
  return &added;
}
}  // namespace

void (*settings_report_line)(const wchar_t* line) = to_debug_output;

void report_settings_state(const wchar_t* file, SettingsState state, DWORD error) {
  ToldState* last = state_of(file);
  if (!last || last->state == state) return;
  last->state = state;
  wchar_t reason[256] = L"";
  // A return to fine carries no system text, even when an error code comes with it.
  if (error && state != SettingsState::fine) {
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, reason,
                   sizeof reason / sizeof reason[0], nullptr);
    // The system's text ends its own line.
    for (int n = lstrlenW(reason); n > 0 && (reason[n - 1] == L'\n' || reason[n - 1] == L'\r'); --n)
      reason[n - 1] = L'\0';
  }
  wchar_t line[1024];
  // %hs takes the narrow section name inside this wide format; a trailing ": " is added only when
  // there is system text.
  wsprintfW(line, L"%hs: settings file %s %s%s%s\n", settings_section, file, describe(state), reason[0] ? L": " : L"",
            reason);
  settings_report_line(line);
}

// Only the count is reset; old entries are overwritten as files are added again.
void forget_reported_settings_states() { told_count = 0; }
