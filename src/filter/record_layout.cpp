// The byte layout that 32-bit hosts were compiled against. Nothing here runs: a field that moves stops the build.
#include <zokap/filter.h>

#include <cstddef>

#define SIZE(Record, bytes) static_assert(sizeof(void*) != 4 || sizeof(Record) == (bytes))
#define AT(Record, field, offset) static_assert(sizeof(void*) != 4 || offsetof(Record, field) == (offset))

static_assert(sizeof(ZokapBitmapInfoHeader) == 40);
static_assert(offsetof(SaveRequest, saveFlags2) == offsetof(SaveRequest, pageInfo) + offsetof(PageInfo, flags));

SIZE(ThreadIoRecord, 92);
AT(ThreadIoRecord, colorMatchCache, 0);
AT(ThreadIoRecord, openFn, 4);
AT(ThreadIoRecord, readFn, 8);
AT(ThreadIoRecord, writeFn, 12);
AT(ThreadIoRecord, seekFn, 16);
AT(ThreadIoRecord, closeFn, 20);
AT(ThreadIoRecord, openUserData, 24);
AT(ThreadIoRecord, readUserData, 28);
AT(ThreadIoRecord, writeUserData, 32);
AT(ThreadIoRecord, seekUserData, 36);
AT(ThreadIoRecord, closeUserData, 40);
AT(ThreadIoRecord, ditherMethod, 44);
AT(ThreadIoRecord, xResolution, 48);
AT(ThreadIoRecord, yResolution, 52);
AT(ThreadIoRecord, statusCallback, 56);
AT(ThreadIoRecord, statusUserData, 60);
AT(ThreadIoRecord, hotKeyWindow, 64);
AT(ThreadIoRecord, hotKeyVirtualKey, 68);
AT(ThreadIoRecord, hotKeyModifiers, 72);
AT(ThreadIoRecord, hotKeyCallback, 76);
AT(ThreadIoRecord, hotKeyUserData, 80);

SIZE(BitmapRecord, 156);
AT(BitmapRecord, storageHandle, 0);
AT(BitmapRecord, data, 4);
AT(BitmapRecord, width, 8);
AT(BitmapRecord, height, 12);
AT(BitmapRecord, bitsPerPixel, 16);
AT(BitmapRecord, bytesPerLine, 20);
AT(BitmapRecord, cachedRowOffset, 24);
AT(BitmapRecord, cachedRow, 28);
AT(BitmapRecord, flags, 32);
AT(BitmapRecord, colorCount, 36);
AT(BitmapRecord, palette, 40);
AT(BitmapRecord, viewPerspective, 44);
AT(BitmapRecord, colorOrder, 48);
AT(BitmapRecord, dataSize, 52);
AT(BitmapRecord, ditherContext, 56);
AT(BitmapRecord, ditherMethod, 60);
AT(BitmapRecord, sideRecord, 64);
AT(BitmapRecord, xResolution, 68);
AT(BitmapRecord, yResolution, 72);
AT(BitmapRecord, attributeWord1, 76);
AT(BitmapRecord, attributeWord2, 80);
AT(BitmapRecord, attributeWord3, 84);
AT(BitmapRecord, colorRef1, 88);
AT(BitmapRecord, colorRef2, 92);
AT(BitmapRecord, attributeWord4, 96);
AT(BitmapRecord, lowBit, 100);
AT(BitmapRecord, highBit, 104);
AT(BitmapRecord, grayTable, 108);
AT(BitmapRecord, grayTableLength, 112);
AT(BitmapRecord, viewOffset, 116);
AT(BitmapRecord, rangeLowValue, 120);
AT(BitmapRecord, rangeHighValue, 124);
AT(BitmapRecord, savedLowBit, 128);
AT(BitmapRecord, savedHighBit, 132);
AT(BitmapRecord, rangeFactor, 136);
AT(BitmapRecord, byteTable, 148);

SIZE(CommentTable, 1816);
AT(CommentTable, text, 0);
AT(CommentTable, length, 908);

SIZE(TagNode, 16);
AT(TagNode, tag, 0);
AT(TagNode, type, 2);
AT(TagNode, count, 4);
AT(TagNode, data, 8);
AT(TagNode, next, 12);

SIZE(FpxEntry, 17);
AT(FpxEntry, name, 0);
AT(FpxEntry, size, 4);
AT(FpxEntry, data, 8);
AT(FpxEntry, classId, 12);
AT(FpxEntry, defaultValue, 16);

AT(FpxContents, entryCount, 8);
AT(FpxContents, entries, 12);

SIZE(LoadOptions, 32);
AT(LoadOptions, flags, 12);
AT(LoadOptions, passes, 16);
AT(LoadOptions, pageNumber, 20);
AT(LoadOptions, ifdOffset, 28);

SIZE(ImageInfoRecord, 1136);
AT(ImageInfoRecord, format, 0);
AT(ImageInfoRecord, width, 20);
AT(ImageInfoRecord, height, 24);
AT(ImageInfoRecord, bitsPerPixel, 28);
AT(ImageInfoRecord, imageSize, 36);
AT(ImageInfoRecord, formatName, 40);
AT(ImageInfoRecord, viewPerspective, 60);
AT(ImageInfoRecord, colorOrder, 64);
AT(ImageInfoRecord, pageNumber, 68);
AT(ImageInfoRecord, pageCount, 72);
AT(ImageInfoRecord, xResolution, 76);
AT(ImageInfoRecord, yResolution, 80);
AT(ImageInfoRecord, infoFlags, 84);
AT(ImageInfoRecord, ifdOffset, 1128);

AT(PageCountRequest, flags, 1156);

AT(InfoRequest, fileHandle, 4);
AT(InfoRequest, info, 8);
AT(InfoRequest, options, 12);
AT(InfoRequest, pageCountRequest, 44);
AT(InfoRequest, hostRecord, 92);

SIZE(LoadRequest, 1228);
AT(LoadRequest, fileName, 0);
AT(LoadRequest, bitmap, 4);
AT(LoadRequest, rowCallback, 8);
AT(LoadRequest, userData, 12);
AT(LoadRequest, options, 16);
AT(LoadRequest, readBufferSize, 56);
AT(LoadRequest, info, 92);
AT(LoadRequest, hostRecord, 1224);

AT(StampRequest, fileName, 0);
AT(StampRequest, stampBitmap, 4);
AT(StampRequest, options, 8);
AT(StampRequest, hostRecord, 1188);

AT(CommentRequest, fileName, 0);
AT(CommentRequest, commentIndex, 4);
AT(CommentRequest, buffer, 8);
AT(CommentRequest, bufferSize, 12);
AT(CommentRequest, options, 16);
AT(CommentRequest, format, 56);
AT(CommentRequest, hostRecord, 1192);

AT(TagRequest, fileName, 0);
AT(TagRequest, tagId, 4);
AT(TagRequest, typeOut, 6);
AT(TagRequest, countOut, 10);
AT(TagRequest, valueBuffer, 14);
AT(TagRequest, options, 18);
AT(TagRequest, format, 50);
AT(TagRequest, hostRecord, 1186);

AT(ExtensionRequest, fileName, 4);
AT(ExtensionRequest, options, 8);
AT(ExtensionRequest, contentsList, 12);

SIZE(KelmBufferHeader, 20);
AT(KelmBufferHeader, recordSize, 0);
AT(KelmBufferHeader, width, 4);
AT(KelmBufferHeader, height, 8);
AT(KelmBufferHeader, quality, 14);
AT(KelmBufferHeader, colorCode, 16);
AT(KelmBufferHeader, mode, 17);

AT(PageInfo, flags, 12);
AT(PageInfo, page, 20);
AT(PageInfo, ifdOffset, 1375);

SIZE(SaveRequest, 1886);
AT(SaveRequest, fileName, 0);
AT(SaveRequest, bitmap, 4);
AT(SaveRequest, bitsPerPixel, 8);
AT(SaveRequest, format, 12);
AT(SaveRequest, saveFlags, 16);
AT(SaveRequest, hostValue1, 20);
AT(SaveRequest, hostValue2, 24);
AT(SaveRequest, qualityFactor, 28);
AT(SaveRequest, pageInfo, 44);
AT(SaveRequest, saveFlags2, 56);
AT(SaveRequest, passes, 60);
AT(SaveRequest, tileWidth, 1682);
AT(SaveRequest, tileHeight, 1686);
AT(SaveRequest, prepareCallback, 1694);
AT(SaveRequest, releaseCallback, 1698);
AT(SaveRequest, getRowCallback, 1702);
AT(SaveRequest, commentTable, 1710);
AT(SaveRequest, stamp, 1714);
AT(SaveRequest, tagList, 1718);
AT(SaveRequest, hostRecord, 1746);

AT(CompressBufferRequest, bitmap, 0);
AT(CompressBufferRequest, outputCallback, 4);
AT(CompressBufferRequest, bytesPerCall, 8);
AT(CompressBufferRequest, outputSize, 12);
AT(CompressBufferRequest, outputBuffer, 16);
AT(CompressBufferRequest, formatIndex, 20);
AT(CompressBufferRequest, qualityFactor, 24);
AT(CompressBufferRequest, userData, 28);
AT(CompressBufferRequest, flags, 44);
AT(CompressBufferRequest, passes, 48);
AT(CompressBufferRequest, commentTable, 1678);
AT(CompressBufferRequest, tagList, 1682);
AT(CompressBufferRequest, hostRecord, 1686);
AT(CompressBufferRequest, compressContext, 1690);

AT(CompressRowsRequest, rows, 0);
AT(CompressRowsRequest, hostRecord, 4);
AT(CompressRowsRequest, compressContext, 8);

AT(CompressEndRequest, compressContext, 0);
AT(CompressEndRequest, hostRecord, 4);

AT(DeletePageRequest, fileName, 0);
AT(DeletePageRequest, page, 4);
AT(DeletePageRequest, flags, 24);
AT(DeletePageRequest, ifdOffset, 1387);
AT(DeletePageRequest, hostRecord, 1658);

AT(SetTagRequest, fileName, 0);
AT(SetTagRequest, flags, 16);
AT(SetTagRequest, page, 24);
AT(SetTagRequest, ifdOffset, 1379);
AT(SetTagRequest, tagList, 2786);
AT(SetTagRequest, hostRecord, 2790);

AT(SetCommentRequest, fileName, 0);
AT(SetCommentRequest, commentTable, 8);
AT(SetCommentRequest, flags, 24);
AT(SetCommentRequest, page, 32);
AT(SetCommentRequest, ifdOffset, 1387);
AT(SetCommentRequest, hostRecord, 2802);
