#pragma once
// The card reader vendors' libraries, as the programs call them. The
// project ships stand-ins (libmwrf32.so, libMWIC_32.so, libYLE300_Api.so)
// that work on simulated cards; a venue with a real reader puts the
// vendor's library of the same name in the program folder instead.
//
// Handles are whole numbers: a value of 0 or less from rf_init or auto_init
// is a failure (and the status). Every other call returns a status, 0 =
// success, unless said otherwise.
#include <cstdint>

#define KTV_READER_API __attribute__((visibility("default")))

extern "C" {

// ---- mwrf32: contactless (Mifare) reader
KTV_READER_API long rf_init(int16_t port, long baud);
KTV_READER_API int16_t open_dev(long icdev, const char *accessCode);
KTV_READER_API int16_t rf_load_key_hex(long icdev, uint8_t mode, uint8_t sector, const char *keyHex);   // 12 hex digits
KTV_READER_API int16_t rf_card(long icdev, uint8_t mode, uint32_t *serial);
KTV_READER_API int16_t rf_authentication(long icdev, uint8_t mode, uint8_t sector);
KTV_READER_API int16_t rf_read(long icdev, uint8_t block, uint8_t *data);        // 16 bytes
KTV_READER_API int16_t rf_write(long icdev, uint8_t block, uint8_t *data);       // 16 bytes
KTV_READER_API int16_t rf_beep(long icdev, uint16_t msec);
KTV_READER_API int16_t rf_halt(long icdev);
KTV_READER_API int16_t close_dev(long icdev, const char *accessCode);
KTV_READER_API int16_t rf_exit(long icdev);

// ---- MWIC_32: contact reader for 4442 memory cards
KTV_READER_API long auto_init(int16_t port, long baud);
KTV_READER_API int16_t asc_hex(const char *asc, uint8_t *hex, int16_t length);   // length = bytes out; 0 = well formed
KTV_READER_API int16_t csc_4442(long icdev, int16_t length, uint8_t *code);      // present the security code
KTV_READER_API int16_t srd_4442(long icdev, int16_t offset, int16_t length, uint8_t *data);
KTV_READER_API int16_t swr_4442(long icdev, int16_t offset, int16_t length, uint8_t *data);
KTV_READER_API int16_t dv_beep(long icdev, int16_t msec);
KTV_READER_API int16_t ic_exit(long icdev);

// ---- YLE300_Api: magnetic card reader (one device per process)
KTV_READER_API int YLE300_Open(int port);
KTV_READER_API int YLE300_Read(int track, char *buffer);          // buffer of at least 252 bytes
KTV_READER_API int YLE300_Write(int track, const char *text);
KTV_READER_API void YLE300_Close(void);

} // extern "C"

namespace ktvcards {

// Contactless reader statuses.
enum RfStatus : int16_t {
    RF_OK = 0,
    RF_NO_CARD = 1,
    RF_AUTH_FAILED = 4,       // wrong key
    RF_NOT_AUTHENTICATED = 10,
    RF_WRITE_FAILED = 15,
    RF_READ_FAILED = 18,
    RF_COMM_ERROR = -16,      // no such reader handle
    RF_PORT_FAILED = -32,
    RF_ADDRESS_ERROR = -48,
    RF_LENGTH_ERROR = -50,
};

// 4442 reader statuses.
enum IcStatus : int16_t {
    IC_OK = 0,
    IC_NO_CARD = 1,
    IC_WRONG_CODE = 2,
    IC_LOCKED = 3,
    IC_NOT_VERIFIED = 4,
    IC_RANGE = 5,
    IC_WRITE_FAILED = 6,
    IC_BAD_TEXT = 7,
    IC_NO_DEVICE = -16,
};

// Magnetic reader statuses.
enum MagStatus : int {
    MAG_OK = 0,
    MAG_FAILED = -1,
    MAG_NOT_OPEN = -10,
    MAG_ALREADY_OPEN = -11,
    MAG_OFFLINE = -12,
    MAG_BAD_ARGUMENT = -13,
    MAG_TIMEOUT = -14,
    MAG_EMPTY = -17,
};

} // namespace ktvcards
