#pragma once
// UTC calendar arithmetic for the telemetry readers: no time zone, no locale,
// valid for any date a file may claim (the proleptic Gregorian calendar).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Milliseconds since 1970-01-01T00:00:00Z; nothing when a field is out of range.
std::optional<std::int64_t> UtcMsFromCivil(int year, int month, int day, int hour, int minute, double seconds);

// "2024-05-01T12:00:07Z", with ".250" before the Z when the milliseconds are not 0.
std::string FormatUtcIso(std::int64_t utcMs);

// "2024-05-01T12:00:07Z", "2024-05-01T12:00:07.5Z", "...+02:00", "2024:05:01 12:00:07Z"
// (exiftool's form); a time without a zone is taken as UTC. Nothing when it is not a date and time.
std::optional<std::int64_t> ParseUtcIso(std::string_view text);
