#pragma once

#include <QByteArray>

#include <cstdint>

// The radar unit's data memory: pages 0 to 2047, asked for one or several at a time.
inline constexpr int RadarPageCount = 2048;
inline constexpr uint8_t RadarReadPage = 0x11;
inline constexpr uint8_t RadarReadPages = 0x23;
// Bytes of one page in a page reply.
inline constexpr int RadarPageBytes = 264;
// Pages one multi-page request asks for at most (the rizu.ini setting
// RazovudPages is held to 1 up to this); the radar sends no more.
inline constexpr int RadarMaxPagesPerRequest = 30;
// A page request that timed out or was answered with a broken frame is sent
// again at most this many times.
inline constexpr int MaxPageRetries = 5;
// How long a page request waits for its reply: several pages take longer.
inline constexpr int SinglePageTimeoutMs = 2000;
inline constexpr int MultiPageTimeoutMs = 5000;

// Payload of a page request from `page` on; the multi-page count never asks
// beyond the last page and is never 0.
QByteArray RadarPageRequest(int page, bool multiPage, int pagesPerRequest);
