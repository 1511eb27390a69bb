#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// The one-letter options of a program start. They overwrite values of the application and
// version configuration, redirect the resource directory, replace the key accounts, switch
// on the batch modes and the start-directory mode, or run a self-contained job (JPEG
// compression test -T, checksum check -c) after which the process ends.
//
// Letters are case-sensitive. A value option takes the rest of its argument after the
// letter, or else the next argument whatever it looks like.

// What the command line asks of the start beyond the configuration it set.
struct ETCommandLineResult
{
    // Set when an option ended the start (-T, -c, an unknown option, -Q without source):
    // the caller ends the process with exitCode, nothing else runs.
    bool exitNow = false;
    int exitCode = 0;
    // Index of the first argument that is not an option (the argument count when all are).
    int firstArgument = 0;
    // -L, lower case; the translation loader does not use it.
    QString language;
    // The batch modes requested; main runs the first of them instead of the GUI.
    bool autoBookRequested = false;
    // The folder or file as the program opens it (through aliases for names in other bytes).
    QString autoBookSource;
    bool productUpdateRequested = false;
    bool calendarPdfRequested = false;

    bool batchRequested() const { return autoBookRequested || productUpdateRequested || calendarPdfRequested; }
};

class ETCommandLine
{
    Q_DECLARE_TR_FUNCTIONS(ETCommandLine)

public:
    // Reads and applies the arguments (argument 0 is the program path) and, when the start
    // goes on, installs the translations of the resource directory as -R left it. Does not
    // end the process itself: see ETCommandLineResult::exitNow.
    // `bytes` are the arguments as the system gave them, one for each text: the paths among
    // them are taken from their bytes, as a name in other bytes is lost to the decoding of the
    // texts (none given: the texts' own bytes).
    static ETCommandLineResult parseCommandLine(const QStringList &arguments,
                                                const QList<QByteArray> &bytes = QList<QByteArray>());

    // Whether the arguments start a mode that must never open a window: a batch mode, the
    // compression test or the checksum check. Looks at the options only, applies nothing.
    static bool requestsBatchRun(const QStringList &arguments);

    // The value of the option at `index`: the rest of the argument after the letter, else the
    // next argument (and `index` advances to it). A null string when there is none.
    static QString readOptionValue(const QStringList &arguments, int &index);

    // -K: the comma-separated numbers become the key accounts; parts that read as 0 (not a
    // number) are left out.
    static void applyKeyAccountOption(const QString &value);

    // -T: writes one JPEG per combination of the factor ranges beside `file` (its bytes; all
    // bounds inclusive); the input is never written. False when the input cannot be read or
    // a file could not be written.
    static bool runJpegCompressionTest(int luminanceMin, const QByteArray &file, int luminanceMax, int chrominanceMin,
                                       int chrominanceMax, int subsamplingMin, int subsamplingMax);
    // The output of one combination: every ".jpg" of the file name gets "_L_C_S" before it;
    // a name without ".jpg" gets "_L_C_S.jpg" appended. In bytes, so that the output of a
    // name in other bytes keeps them.
    static QByteArray compressionTestOutputName(const QByteArray &file, int luminance, int chrominance,
                                                int subsampling);

    // -c: 0 when the folder matches its checksum file, -1 otherwise.
    static int checkDirectoryChecksumOption(const QString &directory);

    // GUI start with -B: the start directory (or list file) and the product id from the
    // arguments at `index`, each logged, or a warning and an empty text when missing (the
    // product "11" is then meant).
    struct StartDirectory
    {
        QString directory;
        QString productId;
    };
    static StartDirectory enterStartDirectoryMode(const QStringList &arguments, int index);
    // GUI start without -B: the arguments from `index` on are the files to open ("/t6n2" in
    // any letter case left out).
    static QStringList collectStartFiles(const QStringList &arguments, int index);

    // The usage text, one entry per line; `program` is argument 0.
    static QStringList usageText(const QString &program);
};
