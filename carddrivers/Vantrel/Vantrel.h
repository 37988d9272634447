#pragma once
// libVantrel.so: reads and writes the card number of a staff or member card
// on one of four reader kinds, chosen in DLL/ICDrvConfig.ini beside the
// library (which lies in the host program's folder):
//   0 contactless IC card reader (libmwrf32.so)
//   1 contact reader for 4442 memory cards (libMWIC_32.so)
//   2 magnetic card reader (libYLE300_Api.so)
//   3 ID-card reader on serial port 1 (COM1 of etc/Device.config, section SerialPorts)
//
// Results: 1 success, 0 failure. Texts are UTF-8 and are written, always
// zero-terminated, into the caller's buffer of `size` bytes (cut at a
// character boundary when they do not fit).
#include <stdint.h>

#define VANTREL_API extern "C" __attribute__((visibility("default")))

// Shows the swipe dialog and reads the ID-card reader. 0 when cancelled,
// timed out, nothing was read, or a dialog of this call is already showing.
VANTREL_API int ReadDataFromCard(unsigned char kind, char *text, int size);
// Reads the card on the configured reader; the text is cut to six characters.
VANTREL_API int ReadDataFromCardDirectly(char *text, int size);
// As above; the serial is written by the contactless reader only. A failed
// read empties the text.
VANTREL_API int ReadDataFromCardDirectlyWithCardSerial(char *text, int size, uint32_t *serial);
// Writes the text (at most 16 bytes as GB2312) followed by bytes 0x01.
VANTREL_API int WriteDataToCard(const char *text);
VANTREL_API int WriteDataToCardWithCardSerial(const char *text, uint32_t *serial);
// Sounds the reader `count` times (1 to 10, duration x count below 10000 ms);
// the result says whether the reader opened.
VANTREL_API int Beep(int duration, int count);
// The error text of the last call (empty when it did not fail). Returns 0
// and leaves the buffer untouched when no call has been made yet.
VANTREL_API int GetErrorMsg(char *text, int size);

// For hosts that look the functions up by name.
typedef int (*ReadDataFromCardFn)(unsigned char, char *, int);
typedef int (*ReadDataFromCardDirectlyFn)(char *, int);
typedef int (*ReadDataFromCardDirectlyWithCardSerialFn)(char *, int, uint32_t *);
typedef int (*WriteDataToCardFn)(const char *);
typedef int (*WriteDataToCardWithCardSerialFn)(const char *, uint32_t *);
typedef int (*BeepFn)(int, int);
typedef int (*GetErrorMsgFn)(char *, int);
