// The scheme container: packs a compiled scheme's section stream with the block
// method ("WRZL") and unpacks block-method and LZHUF ("!HZL") containers.
#pragma once

#include "editor/text/syntax_editor_error.h"

#include <QString>

class QIODevice;

// Every failure of the compressor but the one below.
class ECompressorException : public ESyntaxEditor {
public:
    using ESyntaxEditor::ESyntaxEditor;
};

// The LZHUF decoder could not get its dictionary tables.
class ElzhException : public ESyntaxEditor {
public:
    using ESyntaxEditor::ESyntaxEditor;
};

// Container layout: 4 bytes magic, u32 little-endian uncompressed size, the method's data.
// Calls share no working tables, so compressor objects are independent; streams are not owned.
class TCompressor {
public:
    static constexpr quint8 MethodLzhuf = 0;
    static constexpr quint8 MethodBlock = 1;
    static constexpr quint8 MethodAdvise = 2;

    QString InputFileName;
    QString OutputFileName;
    // MethodLzhuf, MethodBlock or MethodAdvise. Only the block method is written: a call
    // that asks for LZHUF writes a block-method container, which Decompress reads alike.
    quint8 Method = MethodBlock;
    // 1: InputStream to OutputStream; 0: InputFileName to OutputFileName.
    quint8 StreamMode = 0;
    // Open, random-access devices. The input is read from its current position,
    // the output written at its current position.
    QIODevice *InputStream = nullptr;
    QIODevice *OutputStream = nullptr;
    // Percent: Advise answers true when coded samples come out below this share.
    qint32 AdviseThreshold = 40;

    // Writes a container of the input's bytes from its position to its end; returns
    // the bytes written. A failed file-mode call leaves any earlier output file whole.
    qint64 Compress();
    // Reads one container and writes its uncompressed bytes; returns their count.
    // A stream input is left just past the container's last byte used.
    qint64 Decompress();
    // True advises the block method. An input of 98303 bytes or fewer sets Method
    // to MethodLzhuf for this and later calls and answers false. A stream keeps its position.
    bool Advise();
};
