/* The public interface of the zokap filter module: its exports, the records they exchange with a host, and the codes.
 * Plain C (C11) and all that a host needs.
 *
 * Zero a request, fill in the fields that matter and call the export; fields named "reserved" are never read. Any
 * thread may call. On 32-bit Windows the records are fixed to the byte; elsewhere they keep their fields and order,
 * with pointer-sized pointers and handles. The module's sixteenth export, DllMain, is for the system's loader alone.
 *
 * What the module hands over becomes the host's to release:
 *
 *                    Windows                                        Linux
 *   palette          DeleteObject                                   free; it points at a ZokapPalette
 *   global block     GlobalUnlock and GlobalFree of GlobalHandle    free
 *   pixel mapping    UnmapViewOfFile(data - viewOffset), then       munmap(data - viewOffset, storageHandle)
 *                    CloseHandle(storageHandle)
 */
#ifndef ZOKAP_FILTER_H
#define ZOKAP_FILTER_H

#include <stddef.h>
#include <stdint.h>

#ifdef _WIN32
#define ZOKAP_CALL __stdcall
#else
#define ZOKAP_CALL
#endif

#if !defined(ZOKAP_BUILDING)
#define ZOKAP_EXPORT
#elif defined(_WIN32)
#define ZOKAP_EXPORT __declspec(dllexport)
#else
#define ZOKAP_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __GNUC__
#define ZOKAP_UNNAMED __extension__
#else
#define ZOKAP_UNNAMED
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------------------- Status */

/* What exports and callbacks answer. A callback's refusal comes back from the export unchanged, whatever its value. */
#ifdef __cplusplus
enum [[nodiscard]] ZokapStatus : int32_t {
#else
enum ZokapStatus {
#endif
  STATUS_CONTINUE = 0,     /* success inside the codec; from an export, a callback's refusal */
      STATUS_OK = 1,       /* success; from a callback, "go on" */
      STATUS_COMPLETE = 2, /* fltLoad: the host accepted the last rows of the last pass */

      ERR_NO_MEMORY = -1,                 /* an allocation failed, or its size cannot be represented */
      ERR_NO_BITMAP = -2,                 /* no bitmap, or one without storage */
      ERR_CONVERTER_MEMORY = -3,          /* a colour converter ran out of memory */
      ERR_SEEK = -4,                      /* a seek failed */
      ERR_WRITE = -5,                     /* a write failed or came short, or the output buffer is full */
      ERR_READ = -7,                      /* a read failed or came short */
      ERR_NO_FILE_NAME = -8,              /* the request names no file */
      ERR_INVALID_FILE = -9,              /* not a well-formed file of a kind that the module reads */
      ERR_FILE_OPEN = -10,                /* the file could not be opened */
      ERR_INVALID_VALUE = -11,            /* an unusable size or layout */
      ERR_UNSUPPORTED_SAMPLING = -12,     /* an Exif YCbCr thumbnail that is not 24 bits */
      ERR_BAD_ARGUMENT = -13,             /* a null pointer, or a value outside its range */
      ERR_FILE_CREATE = -14,              /* the output file could not be created */
      ERR_UNSUPPORTED = -16,              /* data of a form that the module does not handle */
      ERR_BAD_QUALITY = -21,              /* the format or the depth does not take this quality factor */
      ERR_BAD_BITS_PER_PIXEL = -27,       /* the depth does not suit the operation */
      ERR_NOT_STARTED = -30,              /* rows for a coder that is not running */
      ERR_ALREADY_STARTED = -31,          /* a second start of a running coder */
      ERR_BAD_TABLE_CLASS = -32,          /* internal: an unknown class of table */
      ERR_BUFFER_SHORT = -34,             /* the data ended, or the room ran out, too early */
      ERR_BAD_QUANT_SCALE = -36,          /* a quantisation scale of 0 or above 255 */
      ERR_STOP_READING = -37,             /* internal: a header search found what it wanted */
      ERR_BAD_FORMAT = -38,               /* not a format that this export writes */
      ERR_BAD_PIXEL_FORMAT = -40,         /* internal: an unknown pixel format */
      ERR_UNSUPPORTED_LAYOUT = -41,       /* the pixel layout matches no pixel format */
      ERR_BAD_DIMENSIONS = -44,           /* a size of 0, above 65,535, or larger than the caller's rows */
      ERR_BAD_STRIP = -45,                /* a strip or tile size that does not suit the coding */
      ERR_STRIP_BUFFER_SMALL = -46,       /* the strip buffer cannot hold one strip */
      ERR_BAD_SAMPLING = -48,             /* unusable sampling factors */
      ERR_BAD_QUANT_TABLE = -49,          /* a malformed or missing quantisation table */
      ERR_BAD_DC_TABLE = -50,             /* a malformed or missing DC Huffman table */
      ERR_BAD_AC_TABLE = -51,             /* a malformed or missing AC Huffman table */
      ERR_NO_STREAM = -53,                /* internal: the codec has nothing to read from or write to */
      ERR_TOO_MANY_DC_TABLES = -54,       /* more than four DC tables in use */
      ERR_TOO_MANY_AC_TABLES = -55,       /* more than four AC tables in use */
      ERR_BAD_REGION = -56,               /* the region to decode lies outside the image */
      ERR_ROWS_MISSING = -57,             /* fltEndCompressBuffer came before the last rows */
      ERR_UNSUPPORTED_PIXEL_FORMAT = -58, /* the pixel format cannot be coded with this sampling */
      ERR_BAD_BUFFER_REQUEST = -59,       /* internal: a request beyond the codec's buffer */
      ERR_HUFFMAN = -62,                  /* the entropy-coded data is damaged */
      ERR_NO_STAMP = -65,                 /* the file holds no thumbnail */
      ERR_BAD_COMMENT = -140,             /* a stored comment has the wrong type or form */
      ERR_STAMP_TOO_LARGE = -141,         /* the thumbnail does not fit its segment */
      ERR_UNSUPPORTED_STAMP = -142,       /* an Exif thumbnail of a kind that the module does not read */
      ERR_BAD_CONVERTER = -261,           /* not a live colour converter */
      ERR_PAGE_NOT_FOUND = -310,          /* the file has no such page */
      ERR_ONLY_PAGE = -311,               /* the only page cannot be deleted */
      ERR_HOTKEY_NOT_SET = -312,          /* there is no hot key to clear */
      ERR_HOTKEY_WINDOW = -313,           /* the hot key's window could not be made */
      ERR_IN_PLACE = -351,                /* this colour conversion cannot work in place */
      ERR_CODEC_MODULE = -356,            /* a module for compressed strips could not be loaded */
      ERR_FAX_MODULE = -357,              /* the fax module lacks an export */
      ERR_NOT_FOUND = -404,               /* the tag or directory is not in the file */
      ERR_UNSUPPORTED_CONVERSION = -785,  /* no such conversion between the two colour spaces */
      ERR_NO_CONVERSION_METHOD = -786,    /* the colour options allow no method */
      ERR_PROFILE_OPEN = -787,            /* an ICC profile or a colour table is missing or unreadable */
      ERR_PROFILE_MISMATCH = -788,        /* an ICC profile is for another colour space */
      ERR_BAD_OPTION_SIZE = -789,         /* a colour option block states the wrong size */
      ERR_BAD_YUV_SAMPLING = -791,        /* unusable YUV sampling */
      ERR_YUV_NOT_PLANAR = -792,          /* this YUV sampling exists only in planes */
      ERR_PLANAR_ALIGNMENT = -793,        /* planes take no row alignment */
      ERR_HEIGHT_MULTIPLE = -795,         /* the height is no multiple of the YUV sampling */
      ERR_WIDTH_MULTIPLE = -796,          /* the width is no multiple of the YUV sampling */
      ERR_SIZE_MULTIPLE = -797,           /* neither is */
      ERR_BAD_EXTENSION = -801            /* a malformed FlashPix segment */
};

/* --------------------------------------------------------------------------------------------- Formats and quality */

enum {
  FMT_KELM_ALT_HEADERLESS = -20, /* fltLoadBuffer: as FMT_KELM_HEADERLESS */
  FMT_KELM_HEADERLESS = -5,      /* fltLoadBuffer: proprietary data that a KelmBufferHeader describes */
  FMT_DETECT = 0,                /* fltLoadBuffer: the first two bytes decide */
  FMT_KELM = 5,                  /* the proprietary format */
  FMT_JPEG_444 = 10,             /* JFIF; also what grey files report */
  FMT_TIFF_JPEG_444 = 11,        /* JPEG data in a TIFF file */
  FMT_KELM_ALT = 20,             /* as FMT_KELM; never reported */
  FMT_JPEG_420 = 21,             /* JFIF, chroma halved both ways */
  FMT_TIFF_JPEG_420 = 22,        /* the same in a TIFF file */
  FMT_JPEG_422 = 23,             /* JFIF, chroma halved across */
  FMT_TIFF_JPEG_422 = 24,        /* the same in a TIFF file */
  FMT_EXIF_JPEG_422 = 98,        /* Exif in place of JFIF; lossy only */
  FMT_EXIF_JPEG_420 = 101,       /* likewise */
  FMT_TIFF_KELM = 138,           /* proprietary data in a TIFF file */
  FMT_KELM_NO_HEADER = 165,      /* fltSaveBuffer: proprietary data without its header */
  FMT_LAB_JPEG_444 = 171,        /* CIELab data, as colour fax uses it */
  FMT_LAB_JPEG_420 = 172,        /* likewise */
  FMT_LAB_JPEG_422 = 173         /* likewise */
};

/* A quality factor runs from 2 (finest) to 255 (smallest), or is one of these. */
enum {
  QF_LOSSLESS = 0,  /* lossless JPEG; required for 16 bits */
  QF_PRESET_1 = -1, /* presets of the proprietary formats, from the finest ... */
  QF_PRESET_2 = -2,
  QF_PRESET_3 = -3,
  QF_PRESET_4 = -4,
  QF_PRESET_5 = -5,
  QF_PRESET_6 = -6,
  QF_PRESET_7 = -7, /* ... and from here on with every other row left out */
  QF_PRESET_8 = -8,
  QF_PRESET_9 = -9
};

/* The records below have no padding on the 32-bit target, where some fields lie at odd offsets. */
#if UINTPTR_MAX == 0xFFFFFFFFu
#pragma pack(push, 1)
#endif

/* --------------------------------------------------------------------------------------------------------- Bitmaps */

/* BitmapRecord.flags */
enum {
  BMF_ALLOCATED = 0x1,       /* there is storage, of the kind that the other bits tell */
  BMF_MEMORY = 0x2,          /* in memory: every kind but the swap file */
  BMF_SWAP_FILE = 0x4,       /* in a temporary file */
  BMF_LOCKED = 0x10,         /* the global block is locked into `data` */
  BMF_ATTRIBUTE_1 = 0x40,    /* the host's own; copied with the attributes */
  BMF_ATTRIBUTE_2 = 0x80,    /* likewise */
  BMF_PACKED = 0x100,        /* 1-bit rows kept as runs */
  BMF_SIGNED = 0x200,        /* samples are signed */
  BMF_CALLER_MEMORY = 0x400, /* the caller owns the pixels */
  BMF_GRAY_TABLE = 0x800,    /* `grayTable` is valid */
  BMF_GLOBAL = 0x1000,       /* in a global block */
  BMF_TILED = 0x4000,        /* in several mappings */
  BMF_STRIP = 0x8000         /* in compressed strips of 16 rows */
};

/* View perspectives: how stored rows map to the displayed image. */
enum {
  VP_TOP_LEFT = 0,      /* the top row comes first */
  VP_TOP_RIGHT = 1,     /* the same, mirrored left to right */
  VP_BOTTOM_LEFT = 2,   /* the bottom row comes first */
  VP_BOTTOM_RIGHT = 3,  /* turned by 180 degrees */
  VP_TURN_90 = 4,       /* turned by 90 degrees */
  VP_FLIP_TURN_90 = 5,  /* flipped and turned by 90 degrees */
  VP_FLIP_TURN_270 = 7, /* flipped and turned by 270 degrees */
  VP_TURN_270 = 8       /* turned by 270 degrees */
};

/* Colour orders. Colour rows cross the interface as ORDER_BGR unless a record says otherwise. */
enum { ORDER_RGB = 0, ORDER_BGR = 1, ORDER_GRAY = 2 };

/* Laid out as the RGBQUAD of Windows. */
typedef struct ZokapRgbQuad {
  uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
} ZokapRgbQuad;

/* Laid out as the PALETTEENTRY of Windows. */
typedef struct ZokapPaletteEntry {
  uint8_t red, green, blue, flags;
} ZokapPaletteEntry;

/* What a palette handle points at on Linux: this head, followed by `count` ZokapPaletteEntry. */
typedef struct ZokapPalette {
  uint32_t count;
} ZokapPalette;

/* Laid out as the BITMAPINFOHEADER of Windows. */
typedef struct ZokapBitmapInfoHeader {
  uint32_t biSize;         /* 40 */
  int32_t biWidth;         /* pixels */
  int32_t biHeight;        /* positive: the bottom row comes first */
  uint16_t biPlanes;       /* 1 */
  uint16_t biBitCount;     /* bits per pixel */
  uint32_t biCompression;  /* 0, or a four-character code such as "YUY2" */
  uint32_t biSizeImage;    /* bytes of pixel data */
  int32_t biXPelsPerMeter; /* resolution across */
  int32_t biYPelsPerMeter; /* resolution down */
  uint32_t biClrUsed;      /* colour table entries */
  uint32_t biClrImportant; /* not used */
} ZokapBitmapInfoHeader;

/* One bitmap. A load or a save only needs its size, depth, row length, perspective and resolution. */
typedef struct BitmapRecord {
  uintptr_t storageHandle;  /* the mapping, the global block or the swap file */
  void* data;               /* the first pixel, the storage's table, or the swap file's name */
  int32_t width;            /* pixels in a row */
  int32_t height;           /* rows */
  int32_t bitsPerPixel;     /* 1 to 8, 12, 16, 24, 32, 48 or 64 */
  uint32_t bytesPerLine;    /* a row's bytes, rounded up to a multiple of 4 */
  uint32_t cachedRowOffset; /* byte offset of `cachedRow` */
  uint32_t cachedRow;       /* the row last located */
  uint32_t flags;           /* BMF_ bits */
  uint32_t colorCount;      /* palette entries; 0 above 8 bits */
  void* palette;            /* palette handle, or null */
  uint32_t viewPerspective; /* VP_ code */
  uint32_t colorOrder;      /* ORDER_ code */
  uint32_t dataSize;        /* bytes of pixel data */
  void* ditherContext;      /* dithering state while the bitmap is being converted */
  uint32_t ditherMethod;    /* as ThreadIoRecord.ditherMethod */
  void* sideRecord;         /* the host's region data in a global block, or null */
  int32_t xResolution;      /* dots per inch across */
  int32_t yResolution;      /* dots per inch down */
  uint32_t attributeWord1;  /* the host's own; copied with the attributes */
  uint32_t attributeWord2;  /* likewise */
  uint32_t attributeWord3;  /* likewise */
  uint32_t colorRef1;       /* a colour or palette index; translated when copied */
  uint32_t colorRef2;       /* likewise */
  uint32_t attributeWord4;  /* the host's own; copied with the attributes */
  int32_t lowBit;           /* lowest significant bit of a sample; negative: 0 */
  int32_t highBit;          /* highest significant bit; negative: the top one */
  ZokapRgbQuad* grayTable;  /* the colour of each grey value, in a global block */
  uint32_t grayTableLength; /* its entries */
  uint32_t viewOffset;      /* bytes from the start of the mapping or block to the first pixel */
  uint32_t rangeLowValue;   /* lowest sample value */
  uint32_t rangeHighValue;  /* highest sample value */
  int32_t savedLowBit;      /* copy of `lowBit` */
  int32_t savedHighBit;     /* copy of `highBit` */
  int32_t rangeFactor;      /* 100 in a new record */
  uint32_t reserved1[2];
  uint8_t* byteTable; /* 256 bytes in a global block; the identity in a new bitmap */
  uint32_t reserved2;
} BitmapRecord;

/* -------------------------------------------------------------------------------------------------------- File I/O */

/* IoOpenFn's `oflag` */
enum {
  IO_RDONLY = 0,     /* read */
  IO_WRONLY = 0x1,   /* write */
  IO_RDWR = 0x2,     /* both */
  IO_CREAT = 0x100,  /* create the file, replacing an existing one */
  IO_TRUNC = 0x200,  /* empty an existing file */
  IO_BINARY = 0x8000 /* always set */
};

/* IoOpenFn's `pmode` */
enum {
  IO_PMODE_WRITE = 0x80, /* alone: nobody else may use the file; with IO_PMODE_READ: others may write */
  IO_PMODE_READ = 0x100  /* others may read */
};

/* IoSeekFn's `origin` */
enum { IO_SEEK_SET = 0, IO_SEEK_CUR = 1, IO_SEEK_END = 2 };

/* These answer like POSIX calls: a handle, a count, a position or 0, and -1 for failure. A write of 0 bytes ends the
 * file at the current position. */
typedef int32_t(ZOKAP_CALL* IoOpenFn)(const char* name, int32_t oflag, int32_t pmode, void* userData);
typedef int32_t(ZOKAP_CALL* IoReadFn)(int32_t handle, void* buffer, uint32_t count, void* userData);
typedef int32_t(ZOKAP_CALL* IoWriteFn)(int32_t handle, const void* buffer, uint32_t count, void* userData);
typedef int32_t(ZOKAP_CALL* IoSeekFn)(int32_t handle, int32_t offset, int32_t origin, void* userData);
typedef int32_t(ZOKAP_CALL* IoCloseFn)(int32_t handle, void* userData);

/* Hears of a bitmap operation's progress; STATUS_OK lets it go on. */
typedef int32_t(ZOKAP_CALL* StatusCallback)(int32_t percent, void* userData);
/* Hears of a hot key; 1 keeps it set. */
typedef int32_t(ZOKAP_CALL* HotKeyCallback)(int32_t virtualKey, uint32_t modifiers, void* userData);

/* A thread's settings. A request that carries one has the fields from `openFn` to `yResolution` copied into the calling
 * thread's own, where they stay in force. Until then a thread uses the system's files and file handles. */
typedef struct ThreadIoRecord {
  void* colorMatchCache;         /* the module's own */
  IoOpenFn openFn;               /* a null callback always fails */
  IoReadFn readFn;               /* likewise */
  IoWriteFn writeFn;             /* likewise */
  IoSeekFn seekFn;               /* likewise */
  IoCloseFn closeFn;             /* likewise */
  void* openUserData;            /* last argument of `openFn` */
  void* readUserData;            /* of `readFn` */
  void* writeUserData;           /* of `writeFn` */
  void* seekUserData;            /* of `seekFn` */
  void* closeUserData;           /* of `closeFn` */
  int32_t ditherMethod;          /* for new bitmaps; 7, ordered, at first */
  int32_t xResolution;           /* for new bitmaps; 150 at first */
  int32_t yResolution;           /* likewise */
  StatusCallback statusCallback; /* progress of bitmap operations */
  void* statusUserData;          /* its last argument */
  void* hotKeyWindow;            /* the hidden window that receives the hot key */
  int32_t hotKeyVirtualKey;      /* the key */
  uint32_t hotKeyModifiers;      /* the keys held with it */
  HotKeyCallback hotKeyCallback; /* called when it is pressed */
  void* hotKeyUserData;          /* its last argument */
  uint32_t reserved[2];
} ThreadIoRecord;

/* -------------------------------------------------------------------------------------------------------- Metadata */

/* Comment ids. 0 to 9 are TIFF text tags; the ranges follow the tag order of Exif, GPS and IPTC record 2. */
enum {
  CMT_ARTIST = 0,
  CMT_COPYRIGHT = 1,
  CMT_DATETIME = 2,
  CMT_DESCRIPTION = 3, /* also the COM segment of a JPEG file */
  CMT_HOST_COMPUTER = 4,
  CMT_MAKE = 5,
  CMT_MODEL = 6,
  CMT_DOCUMENT_NAME = 7,
  CMT_PAGE_NAME = 8,
  CMT_SOFTWARE = 9,
  CMT_EXIF_FIRST = 21, /* ExifVersion ... */
  CMT_EXIF_LAST = 40,  /* ... SubSecTimeDigitized */
  CMT_GPS_FIRST = 41,  /* plus the GPS tag, 0 to 26 */
  CMT_GPS_LAST = 67,
  CMT_EXIF2_FIRST = 158, /* FlashpixVersion ... */
  CMT_EXIF2_LAST = 174,  /* ... CFAPattern */
  CMT_IPTC_FIRST = 181,  /* 2:00 Record Version ... */
  CMT_IPTC_LAST = 226,   /* ... 2:135 Language Identifier */
  CMT_COUNT = 227
};

/* The comments to write, by id. */
typedef struct CommentTable {
  const void* text[CMT_COUNT]; /* raw bytes, numbers in the host's order; null: no such comment */
  uint32_t length[CMT_COUNT];  /* bytes to store, with the terminating zero if one is wanted */
} CommentTable;

/* One TIFF tag in a list of tags to write. */
typedef struct TagNode {
  uint16_t tag;         /* TIFF tag number */
  uint16_t type;        /* TIFF type, 1 to 12 */
  uint32_t count;       /* number of values */
  void* data;           /* the values, in the host's byte order */
  struct TagNode* next; /* or null */
} TagNode;

/* One stream or storage of a FlashPix extension. Each pointer is a global block, or null. */
typedef struct FpxEntry {
  void* name;           /* 16-bit characters as the file has them, with their zero */
  uint32_t size;        /* bytes of a stream; 0xFFFFFFFF marks a storage */
  void* data;           /* a stream's bytes */
  void* classId;        /* a storage's 16 bytes */
  uint8_t defaultValue; /* fills what the file leaves out */
} FpxEntry;

/* A FlashPix contents list, in a global block. */
typedef struct FpxContents {
  uint32_t reserved[2];
  uint32_t entryCount; /* at least 1 */
  FpxEntry entries[1]; /* `entryCount` of them */
} FpxContents;

/* --------------------------------------------------------------------------------------------------------- Reading */

/* LoadOptions.flags */
enum {
  LOADF_NO_SIMD = 0x100,      /* decode by the plain integer method */
  LOADF_NO_SSE = 0x200,       /* decode by the MMX method */
  LOADF_IFD_OFFSET = 0x400,   /* pages count from `ifdOffset` */
  LOADF_LAB = 0x800,          /* the JPEG data is CIELab */
  LOADF_ROW_RESTART = 0x1000, /* lossless prediction starts afresh in every row */
  LOADF_RGB = 0x4000          /* the components are RGB, not YCbCr */
};

typedef struct LoadOptions {
  uint8_t reserved1[12];
  uint32_t flags;     /* LOADF_ bits */
  int32_t passes;     /* progressive passes to show; 0: only the finished image */
  int32_t pageNumber; /* page of a TIFF file, from 1; 0 is the first too */
  uint8_t reserved2[4];
  uint32_t ifdOffset; /* file offset of a TIFF directory, with LOADF_IFD_OFFSET */
} LoadOptions;

/* ImageInfoRecord.infoFlags */
enum {
  INFOF_PROGRESSIVE = 0x2,   /* the image builds up in passes */
  INFOF_HAS_STAMP = 0x4,     /* there is a thumbnail */
  INFOF_LOSSLESS = 0x400,    /* lossless JPEG */
  INFOF_TIFF_HEADED = 0x8000 /* a TIFF file */
};

/* What fltInfo tells of a file. */
typedef struct ImageInfoRecord {
  int32_t format; /* FMT_ code */
  uint8_t reserved1[16];
  int32_t width;        /* pixels */
  int32_t height;       /* displayed rows */
  int32_t bitsPerPixel; /* 8, 12 or 16 for grey, 24 for colour */
  uint8_t reserved2[4];
  uint32_t imageSize;      /* bytes of all rows, each rounded up to a multiple of 4 */
  char formatName[20];     /* for people to read */
  int32_t viewPerspective; /* VP_ code of the rows as they will be delivered */
  int32_t colorOrder;      /* ORDER_ code of the same */
  int32_t pageNumber;      /* the page described */
  int32_t pageCount;       /* the file's pages when they were asked for, else `pageNumber` */
  int32_t xResolution;     /* dots per inch; left as it was when the file has none */
  int32_t yResolution;     /* likewise */
  uint32_t infoFlags;      /* INFOF_ bits, added to what was there */
  uint8_t reserved3[1040];
  uint32_t ifdOffset; /* file offset of the page's TIFF directory */
  uint8_t reserved4[4];
} ImageInfoRecord;

/* PageCountRequest.flags */
enum { PAGECOUNTF_WANTED = 0x1 };

/* Asks fltInfo to count the pages of a TIFF file. */
typedef struct PageCountRequest {
  uint8_t reserved[1156];
  uint8_t flags; /* PAGECOUNTF_WANTED */
} PageCountRequest;

typedef struct InfoRequest {
  uint8_t reserved1[4];
  int32_t fileHandle;                       /* opened by the host, as the thread's open callback would; stays open */
  ImageInfoRecord* info;                    /* receives the description */
  LoadOptions options;                      /* which page */
  const PageCountRequest* pageCountRequest; /* or null */
  uint8_t reserved2[44];
  const ThreadIoRecord* hostRecord; /* or null */
} InfoRequest;

/* RowCallback's `flags` */
enum {
  ROWCB_FIRST_PASS = 0x1, /* rows of the first pass shown */
  ROWCB_LAST_PASS = 0x2,  /* rows of the finished image */
  ROWCB_FIRST_ROWS = 0x4, /* they start at row 0 */
  ROWCB_LAST_ROWS = 0x8   /* they reach the last row, or the data ended early */
};

/* Receives decoded rows, `bitmap->bytesPerLine` apart; STATUS_OK lets the load go on. */
typedef int32_t(ZOKAP_CALL* RowCallback)(ImageInfoRecord* info, BitmapRecord* bitmap, uint8_t* rows, uint32_t flags,
                                         int32_t firstRow, int32_t rowCount, void* userData);

typedef struct LoadRequest {
  const char* fileName;    /* handed to the open callback */
  BitmapRecord* bitmap;    /* describes the rows; receives the resolution and, at 8 bits, a grey palette */
  RowCallback rowCallback; /* receives the rows */
  void* userData;          /* its last argument */
  LoadOptions options;     /* page, passes and method */
  uint8_t reserved1[8];
  uint32_t readBufferSize; /* bytes to read at a time; 0 means 1,024, and 32,768 is quick */
  uint8_t reserved2[32];
  ImageInfoRecord* info; /* as fltInfo filled it */
  uint8_t reserved3[1128];
  const ThreadIoRecord* hostRecord; /* or null */
} LoadRequest;

typedef struct StampRequest {
  const char* fileName;      /* handed to the open callback */
  BitmapRecord* stampBitmap; /* receives the thumbnail: a pixel mapping, `byteTable` and, at 8 bits, a palette */
  LoadOptions options;       /* which page */
  uint8_t reserved[1148];
  const ThreadIoRecord* hostRecord; /* or null */
} StampRequest;

typedef struct CommentRequest {
  const char* fileName; /* handed to the open callback */
  int32_t commentIndex; /* CMT_ id */
  void* buffer;         /* receives the value, with no terminator added; null asks for the length alone */
  uint32_t bufferSize;  /* its bytes */
  LoadOptions options;  /* which page */
  uint8_t reserved1[8];
  int32_t format; /* the file's FMT_ code */
  uint8_t reserved2[1132];
  const ThreadIoRecord* hostRecord; /* or null */
} CommentRequest;

typedef struct TagRequest {
  const char* fileName; /* handed to the open callback */
  uint16_t tagId;       /* TIFF tag number */
  uint16_t* typeOut;    /* receives the TIFF type; may be null */
  uint32_t* countOut;   /* receives the number of values; may be null */
  void* valueBuffer;    /* receives the values; ask with null first, and size it from type and count */
  LoadOptions options;  /* which page */
  int32_t format;       /* the file's FMT_ code */
  uint8_t reserved[1132];
  const ThreadIoRecord* hostRecord; /* or null */
} TagRequest;

typedef struct ExtensionRequest {
  uint8_t reserved[4];
  const char* fileName;       /* handed to the open callback */
  const LoadOptions* options; /* required */
  FpxContents* contentsList;  /* null on entry; receives the list, which is the host's even after an error */
} ExtensionRequest;

/* Describes proprietary data that has no header of its own. */
typedef struct KelmBufferHeader {
  uint32_t recordSize; /* at least 20 */
  int32_t width;       /* pixels */
  int32_t height;      /* rows of the whole frame */
  uint16_t reserved1;
  uint16_t quality;  /* the scale of the quantisation tables */
  uint8_t colorCode; /* 0x00 4:2:2, 0x10 4:2:0, 0x20 4:4:4, 0x60 grey; plus 0x80 for half height */
  uint8_t mode;      /* the data begins with: 0x20 a field header, 0x10 its size, else its size and 4 more bytes */
  uint16_t reserved2;
} KelmBufferHeader;

/* fltLoadBuffer's `flags`: how coded rows map to the caller's. */
enum {
  ROWTAB_ALTERNATE = 0x1, /* every other row */
  ROWTAB_BOTTOM_UP = 0x2, /* from the last row backwards */
  ROWTAB_ODD_FIRST = 0x4, /* starting one row further */
  ROWTAB_FIELDS = 0x8     /* every other row, then the rows between */
};
#define BUFLOAD_ROW_RESTART 0x10000000u /* as LOADF_ROW_RESTART */
#define BUFLOAD_RAW 0x80000000u         /* no second field and no recreated rows */

/* --------------------------------------------------------------------------------------------------------- Writing */

/* SaveRequest.saveFlags */
enum {
  SAVEF_RGB24 = 0x1000,  /* set by the module when it saves 24 bits */
  SAVEF_NO_APP = 0x2000, /* write no application segments */
  SAVEF_DEEP = 0x4000    /* set by the module when it saves 12 or 16 bits */
};

/* SaveRequest.saveFlags2, which also takes the PAGEF_ bits */
enum {
  SAVEF2_YCC_STAMP = 0x200,   /* the Exif thumbnail as YCbCr 4:2:2 */
  SAVEF2_JPEG_STAMP = 0x1000, /* the Exif thumbnail as JPEG */
  SAVEF2_NO_SIMD = 0x2000,    /* code by the plain integer method */
  SAVEF2_OLD_JPEG = 0x4000,   /* TIFF compression 6 in place of 7 */
  SAVEF2_NO_SSE = 0x10000,    /* code by the MMX method */
  SAVEF2_MOTOROLA = 0x40000,  /* a new TIFF file is big-endian */
  SAVEF2_TILES = 0x4000000    /* use `tileWidth` and `tileHeight` */
};

/* Flags of the requests that change a TIFF file's pages. */
enum {
  PAGEF_REPLACE = 0x400,       /* the new page takes the place of `page` */
  PAGEF_INSERT = 0x800,        /* the new page goes before `page` */
  PAGEF_KEEP_NUMBERS = 0x8000, /* leave the PageNumber tags of other pages alone */
  PAGEF_IFD_OFFSET = 0x20000   /* pages count from `ifdOffset` */
};

/* Where a page goes in a TIFF file. Without a flag, page 0 or 1 starts the file anew and any other is appended. */
typedef struct PageInfo {
  uint8_t reserved1[12];
  uint32_t flags; /* PAGEF_ bits; in a SaveRequest the same word as `saveFlags2` */
  uint8_t reserved2[4];
  int32_t page; /* from 1 */
  uint8_t reserved3[1351];
  uint32_t ifdOffset; /* with PAGEF_IFD_OFFSET */
} PageInfo;

/* Hands back a record that describes the rows to come, which may be `bitmap` itself. 1 or more lets the save go on. */
typedef int32_t(ZOKAP_CALL* SavePrepareCallback)(BitmapRecord* bitmap, BitmapRecord** prepared, int32_t bitsPerPixel,
                                                 uint32_t* saveFlags, int32_t zero, int32_t one, uintptr_t hostValue1,
                                                 uintptr_t hostValue2, void** state);
/* Copies one stored row, of at most `prepared->bytesPerLine` bytes. STATUS_OK lets the save go on. */
typedef int32_t(ZOKAP_CALL* SaveGetRowCallback)(BitmapRecord* bitmap, BitmapRecord* prepared, uint8_t* buffer,
                                                int32_t row, int32_t rowCount, uint32_t saveFlags, uintptr_t hostValue1,
                                                uintptr_t hostValue2, void* state);
/* Called exactly once after the prepare callback, however the save ends. */
typedef int32_t(ZOKAP_CALL* SaveReleaseCallback)(BitmapRecord* bitmap, BitmapRecord** prepared, uint32_t* saveFlags,
                                                 int32_t zero, void** state);

typedef struct SaveRequest {
  const char* fileName;  /* handed to the open callback */
  BitmapRecord* bitmap;  /* size, perspective and resolution of the image */
  int32_t bitsPerPixel;  /* 8, 12 or 16 for grey, 24 for colour */
  int32_t format;        /* FMT_ code */
  uint32_t saveFlags;    /* SAVEF_ bits; a save that fails leaves the request as it was */
  uintptr_t hostValue1;  /* passed to the callbacks */
  uintptr_t hostValue2;  /* likewise */
  int32_t qualityFactor; /* 2 to 255, or a QF_ value */
  uint8_t reserved1[12];
  ZOKAP_UNNAMED union {
    PageInfo pageInfo; /* where the page goes in a TIFF file */
    ZOKAP_UNNAMED struct {
      uint8_t reserved2[12];
      uint32_t saveFlags2; /* SAVEF2_ and PAGEF_ bits */
      int32_t passes;      /* progressive passes; 0: sequential */
    };
  };
  uint8_t reserved3[259];
  int32_t tileWidth;  /* with SAVEF2_TILES; 0: the image's */
  int32_t tileHeight; /* likewise */
  uint8_t reserved4[4];
  SavePrepareCallback prepareCallback; /* required */
  SaveReleaseCallback releaseCallback; /* required */
  SaveGetRowCallback getRowCallback;   /* required */
  uint8_t reserved5[4];
  const CommentTable* commentTable; /* or null; cleared by a save that writes an Exif thumbnail */
  BitmapRecord* stamp;              /* the thumbnail, with storage, or null */
  const TagNode* tagList;           /* or null; cleared as `commentTable` is */
  uint8_t reserved6[24];
  const ThreadIoRecord* hostRecord; /* or null */
  uint8_t reserved7[136];
} SaveRequest;

/* fltSaveBuffer's `flags`, which also take SAVEF_NO_APP */
enum {
  BUFSAVE_TWO_FIELDS = 0x10000, /* code the even rows, then the odd ones */
  BUFSAVE_AVI1 = 0x20000,       /* write an AVI1 segment or a proprietary field header */
  BUFSAVE_NO_DHT = 0x40000,     /* leave out the standard Huffman tables */
  BUFSAVE_FIELD_FLAG = 0x80000  /* sets bit 0 of a proprietary field header's flags */
};

/* Receives coded bytes; STATUS_OK lets the coder go on. */
typedef int32_t(ZOKAP_CALL* CompressOutputCallback)(BitmapRecord* bitmap, uint8_t* data, uint32_t length,
                                                    void* userData);

typedef struct CompressBufferRequest {
  BitmapRecord* bitmap;                  /* describes the rows: VP_TOP_LEFT, and ORDER_BGR above 8 bits */
  CompressOutputCallback outputCallback; /* called whenever `outputBuffer` is full, and at the end */
  uint32_t bytesPerCall;                 /* bytes of rows in each call: whole units of 8 or 16 unpadded rows */
  uint32_t outputSize;                   /* bytes of `outputBuffer` */
  uint8_t* outputBuffer;                 /* the host's */
  uint32_t formatIndex;                  /* 0 proprietary; 1, 3 and 5 JPEG 4:4:4, 4:2:0 and 4:2:2 */
  int32_t qualityFactor;                 /* rewritten with the scale that it stands for */
  void* userData;                        /* last argument of `outputCallback` */
  uint8_t reserved1[12];
  uint32_t flags; /* SAVEF2_ bits */
  int32_t passes; /* progressive passes; 0: sequential */
  uint8_t reserved2[1626];
  const CommentTable* commentTable; /* or null */
  const TagNode* tagList;           /* or null */
  const ThreadIoRecord* hostRecord; /* or null */
  void* compressContext;            /* receives the run's handle */
} CompressBufferRequest;

typedef struct CompressRowsRequest {
  const uint8_t* rows;              /* `bytesPerCall` bytes, top row first */
  const ThreadIoRecord* hostRecord; /* or null */
  void* compressContext;            /* the run's handle */
} CompressRowsRequest;

typedef struct CompressEndRequest {
  void* compressContext;            /* the run's handle; freed by the call */
  const ThreadIoRecord* hostRecord; /* or null */
} CompressEndRequest;

/* --------------------------------------------------------------------------------------- Changing a TIFF in place */

typedef struct DeletePageRequest {
  const char* fileName; /* handed to the open callback */
  int32_t page;         /* from 1; 0 is the first too, -1 the last */
  uint8_t reserved1[16];
  uint32_t flags; /* PAGEF_KEEP_NUMBERS, PAGEF_IFD_OFFSET */
  uint8_t reserved2[1359];
  uint32_t ifdOffset; /* with PAGEF_IFD_OFFSET */
  uint8_t reserved3[267];
  const ThreadIoRecord* hostRecord; /* or null */
} DeletePageRequest;

typedef struct SetTagRequest {
  const char* fileName; /* handed to the open callback */
  uint8_t reserved1[12];
  uint32_t flags; /* PAGEF_IFD_OFFSET */
  uint8_t reserved2[4];
  int32_t page; /* from 1; 0 is the first too, -1 the last */
  uint8_t reserved3[1351];
  uint32_t ifdOffset; /* with PAGEF_IFD_OFFSET */
  uint8_t reserved4[1403];
  const TagNode* tagList;           /* every tag is written, also those that describe the image data */
  const ThreadIoRecord* hostRecord; /* or null */
} SetTagRequest;

typedef struct SetCommentRequest {
  const char* fileName; /* handed to the open callback */
  uint8_t reserved1[4];
  const CommentTable* commentTable; /* ids 0 to 9 are written */
  uint8_t reserved2[12];
  uint32_t flags; /* PAGEF_IFD_OFFSET */
  uint8_t reserved3[4];
  int32_t page; /* from 1, or -1 for the last */
  uint8_t reserved4[1351];
  uint32_t ifdOffset; /* with PAGEF_IFD_OFFSET */
  uint8_t reserved5[1411];
  const ThreadIoRecord* hostRecord; /* or null */
} SetCommentRequest;

#if UINTPTR_MAX == 0xFFFFFFFFu
#pragma pack(pop)
#endif

/* --------------------------------------------------------------------------------------------------------- Exports */
/* Each answers STATUS_OK, a negative ERR_ code or a callback's refusal, unless it says otherwise. */

/* Describes an open file from its headers alone. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltInfo(InfoRequest* request);
/* Decodes a file into the row callback, strip by strip. STATUS_COMPLETE when the last rows were accepted. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltLoad(LoadRequest* request);
/* Codes the rows of the get-row callback into a file, or into one page of a TIFF file. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltSave(SaveRequest* request);

/* Builds a bitmap of the file's thumbnail. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltGetStamp(StampRequest* request);
/* Reads one comment into `buffer`, at most `bufferSize` bytes of it. Answers its whole length in bytes however short
 * the buffer, 0 when it is absent, and ERR_NOT_FOUND for an Exif or GPS id where the page or the Exif segment has no
 * such directory. The IPTC ids (181 to 226) differ: with a buffer they answer the bytes copied, so that a buffer of 0
 * bytes answers 0 as if the dataset were absent; a null buffer answers the whole length, the values of a repeated
 * dataset joined by 0x01. Damage to the headers after the comment is not reported, but a read or seek of the host's
 * that failed before it was found is ERR_READ. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltComment(CommentRequest* request);
/* Reads one tag of a TIFF page or of the first directory of an Exif segment. ERR_NOT_FOUND when it is absent, and
 * ERR_READ when a read or seek of the host's failed before the segment that holds it was found. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltGetTag(TagRequest* request);
/* Collects the FlashPix extension segments of a JPEG file. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltGetExtension(ExtensionRequest* request);

/* Adds or replaces comments of one TIFF page. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltSetComment(SetCommentRequest* request);
/* Adds or replaces tags of one TIFF page. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltSetTag(SetTagRequest* request);
/* Unlinks one TIFF page; the file does not shrink. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltDeletePage(DeletePageRequest* request);

/* Decodes the `size` bytes at `buffer` into `bits`: |height| rows of `width` pixels, each rounded up to a multiple of
 * 4 bytes; a negative height puts the bottom row first. `header` is for the headerless formats, else null. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltLoadBuffer(const void* buffer, uint32_t size, void* bits, int32_t format,
                                              int32_t width, int32_t height, int32_t bitsPerPixel,
                                              const KelmBufferHeader* header, uint32_t flags);
/* Codes the rows at `bits` into `output`; `size` brings its capacity and receives the bytes used. When `headBits` is
 * not null it supplies the first `headRows` rows. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltSaveBuffer(const void* bits, const ZokapBitmapInfoHeader* header, void* output,
                                              uint32_t* size, int32_t qualityFactor, uint32_t flags, int32_t format,
                                              const void* headBits, int32_t headRows);

/* Starts a run that codes rows as the host hands them in. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltStartCompressBuffer(CompressBufferRequest* request);
/* Codes the next block of rows. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltCompressBuffer(CompressRowsRequest* request);
/* Finishes the stream and frees the run, also after an error. */
ZOKAP_EXPORT int32_t ZOKAP_CALL fltEndCompressBuffer(CompressEndRequest* request);

#ifdef __cplusplus
}
#endif

#endif
