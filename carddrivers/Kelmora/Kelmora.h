#pragma once
// libKelmora.so: the card printer/dispenser for rewritable member cards on a
// serial port. Port numbers n are "COM<n>", mapped to devices by section
// SerialPorts of etc/Device.config beside the library (e.g. COM5=/dev/ttyUSB0;
// default /dev/ttyS<n-1>). Texts passed in and returned are UTF-8; the
// library speaks GB2312 to the device.
//
// The cashier's calls open the port, do their work and close it again:
// ReadCard, WriteCard, PrintMakeCard, PrintCardConsume, PrintCardPlus. The
// "_harnix" calls work on a port the host opened with OpenComm_harnix and
// closes with CloseComm.
#define KELMORA_API extern "C" __attribute__((visibility("default")))

KELMORA_API void OpenComm(void);
KELMORA_API void OpenComm_harnix(int port);
KELMORA_API void CloseComm(void);
// The card number on the card in the device, or "" when none was read. The
// text stays valid until the next call into the library.
KELMORA_API const char *ReadCard(int port);
// The device's raw reply to a read (binary, up to its first zero byte).
KELMORA_API const char *ReadCard_harnix(void);
// 1 when the card number (up to 63 bytes) was written, else 0.
KELMORA_API int WriteCard(const char *cardNo, int port);
KELMORA_API void WriteCard_harnix(const char *text, const char *printLine);
KELMORA_API void PrintCard(const char *printLine);
KELMORA_API void PrintCard_harnix(const char *printLine);
KELMORA_API void OutCard(void);
KELMORA_API void ResetCard(void);
KELMORA_API void ResetCard_harnix(void);
// Template lines with "@name@" markers; parameters "name=value;...". A file
// name without "/" is taken from the library's folder.
KELMORA_API void PrintCardFromFile(const char *fileName, const char *parameters);
// The template of table 打印参数表 (rows 横向打印, 左边距, 上边距, 打印内容).
KELMORA_API void PrintCardFromDatabase(const char *parameters);
// The card faces the cashier prints: card number, member name, amount of
// the operation, balance, points, card class, issue date, total consumption.
KELMORA_API void PrintMakeCard(const char *cardNo, const char *name, const char *amount, const char *balance,
                               const char *points, const char *cardClass, const char *issueDate,
                               const char *totalConsume, int port);
KELMORA_API void PrintCardConsume(const char *cardNo, const char *name, const char *amount, const char *balance,
                                  const char *points, const char *cardClass, const char *issueDate,
                                  const char *totalConsume, int port);
KELMORA_API void PrintCardPlus(const char *cardNo, const char *name, const char *amount, const char *balance,
                               const char *points, const char *cardClass, const char *issueDate,
                               const char *totalConsume, int port);
KELMORA_API int AddNum(int a, int b);

// For hosts that look the functions up by name.
typedef const char *(*ReadCardFn)(int);
typedef int (*WriteCardFn)(const char *, int);
typedef void (*PrintCardFaceFn)(const char *, const char *, const char *, const char *, const char *, const char *,
                                const char *, const char *, int);
