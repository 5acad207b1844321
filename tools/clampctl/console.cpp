/*
 * Sends results to standard output and messages to a copy of the original standard error, so that
 * when not verbose the real descriptor 2 can point at /dev/null while this class still reaches the
 * terminal. The constructor sets line buffering, saves standard error, installs the Qt message
 * handler and only then redirects. out keeps the first write error, which finishOutput reports
 * after the final flush. err and progress share the saved stream, and both clear a shown bar
 * before writing.
 */
#include "console.h"

#include "configfile.h"

#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool g_verbose = false;

void quietHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug, info and warning messages are dropped unless verbose. Critical ones still go to
    // descriptor 2, which is /dev/null when not verbose.
    if (!g_verbose && type < QtCriticalMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace

Console::Console(bool verbose)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Pending standard error text is flushed first, so it reaches the terminal before descriptor 2
    // is redirected.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    m_err = saved >= 0 ? ::fdopen(saved, "w") : nullptr;
    if (!m_err)
        m_err = stderr;
    m_errIsTerminal = ::isatty(fileno(m_err)) == 1;
    g_verbose = verbose;
    qInstallMessageHandler(quietHandler);
    if (!verbose) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) {
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
}

Console::~Console()
{
    endProgress();
    std::fflush(stdout);
    if (m_err != stderr)
        std::fclose(m_err);
}

void Console::out(const QString &text)
{
    if (std::fputs(text.toUtf8().constData(), stdout) == EOF || std::fputc('\n', stdout) == EOF) {
        // Only the first failure is kept. An errno of 0 becomes EIO so that a failure is never
        // recorded as zero.
        if (!m_outErrno)
            m_outErrno = errno ? errno : EIO;
    }
}

bool Console::finishOutput(QString &why)
{
    if (std::fflush(stdout) == EOF && !m_outErrno)
        m_outErrno = errno ? errno : EIO;
    if (!m_outErrno && std::ferror(stdout))
        m_outErrno = EIO;
    if (!m_outErrno)
        return true;
    why = QString::fromLocal8Bit(std::strerror(m_outErrno));
    return false;
}

QString Console::safe(const QString &text)
{
    return ConfigFile::printable(text);
}

void Console::err(const QString &text)
{
    endProgress();
    std::fflush(stdout);
    std::fputs(text.toUtf8().constData(), m_err);
    std::fputc('\n', m_err);
    std::fflush(m_err);
}

void Console::progress(const QString &label, int done, int total)
{
    if (!m_errIsTerminal || total <= 0)
        return;
    constexpr int Width = 30;
    // The product is computed in qint64 so it cannot overflow; 7 done of 20 gives 7*30/20 = 10
    // hashes and 20 dots.
    const int filled = int(qint64(done) * Width / total);
    const QString bar = QString(filled, QLatin1Char('#')) + QString(Width - filled, QLatin1Char('.'));
    std::fprintf(m_err, "\r%s [%s] %d/%d", label.toUtf8().constData(), bar.toLatin1().constData(), done,
                 total);
    std::fflush(m_err);
    m_barShown = true;
}

void Console::endProgress()
{
    if (!m_barShown)
        return;
    // A carriage return and erase-to-end-of-line wipe the bar from its line.
    std::fputs("\r\033[K", m_err);
    std::fflush(m_err);
    m_barShown = false;
}
