/*
 * Checks the conversions in VbCompat against tables of inputs with expected results, and against
 * generated inputs that must agree between functions. Val, LeadingNumberText, DecimalNumber and
 * NumText are tested alone and against one another: a generated text must give the same number
 * through Val whether it is read raw or after LeadingNumberText, and NumText must match Qt's own
 * 'g' conversion wherever that conversion writes no exponent. Formatting, half-even rounding,
 * cents, trimming and UTF-8 decoding each have data-driven slots. One slot changes the process
 * locale and LOCPATH, and sets both back before it compares anything.
 */
#include "app/VbCompat.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cmath>

using namespace tv;

// QtTest runs each private slot as one test; a slot with a matching _data slot runs once for each
// row added there, and QFETCH takes that row's columns by name.
class TestVbCompat : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void val_data();
    void val();
    void leadingNumberText_data();
    void leadingNumberText();
    void leadingNumberTextOfGeneratedTexts();
    void decimalNumber_data();
    void decimalNumber();
    void trim();
    void format_data();
    void format();
    void numText_data();
    void numText();
    void numTextOfManyAmounts();
    void roundHalfEven_data();
    void roundHalfEven();
    void moneyToTheCent_data();
    void moneyToTheCent();
    void pointNumbersWhateverTheLocale();
    void utf8Sequences_data();
    void utf8Sequences();
    void utf8SequencesOfEveryCodePoint();
};

void TestVbCompat::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("integer") << "257" << 257.0;
    QTest::newRow("leading blanks") << "   12.5" << 12.5;
    // Blanks are skipped inside the number as well as before it, so "1 2 3" reads as 123; the tab
    // and line feed of the next row are dropped the same way.
    QTest::newRow("blanks inside") << "1 2 3" << 123.0;
    QTest::newRow("tab and line feed") << "\t4\n2" << 42.0;
    QTest::newRow("stops at letter") << "12abc" << 12.0;
    // A comma is no group separator for Val: reading stops at it, so "1,234" gives 1.
    QTest::newRow("stops at comma") << "1,234" << 1.0;
    QTest::newRow("second point") << "1.2.3" << 1.2;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("negative") << "-3.456" << -3.456;
    QTest::newRow("plus") << "+7" << 7.0;
    QTest::newRow("minus alone") << "-" << 0.0;
    QTest::newRow("exponent") << "1.5E3" << 1500.0;
    // D marks an exponent just as E does: 2 × 10^-2 = 0.02.
    QTest::newRow("D exponent") << "2d-2" << 0.02;
    // An E with no digits after it adds nothing, so "3E" reads as 3.
    QTest::newRow("E without digits") << "3E" << 3.0;
    QTest::newRow("hex") << "&H1F" << 31.0;
    // Four hex digits are taken as a signed 16-bit value: 0xFFFF = 65535, and 65535 − 65536 = −1.
    QTest::newRow("hex 16 bit") << "&HFFFF" << -1.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    // A letter first means there is no number at all, even though digits follow.
    QTest::newRow("contract number") << "AB123" << 0.0;
    QTest::newRow("digits then letters") << "123AB" << 123.0;
    QTest::newRow("chinese") << "十" << 0.0;
}

void TestVbCompat::val()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // QCOMPARE compares doubles with Qt's fuzzy comparison, so a result such as 0.02 matches even
    // if it is not bit-identical to the literal.
    QCOMPARE(Val(text), expected);
}

// The number Val reads, as text from its own characters: up to 15 significant digits what NumText makes
// of Val, beyond that every digit.
void TestVbCompat::leadingNumberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // clang-format off
    QTest::newRow("letters first")           << "A123"                      << "0";
    QTest::newRow("leading zeros")           << "00123"                     << "123";
    QTest::newRow("trailing fraction zeros") << "1.50"                      << "1.5";
    QTest::newRow("empty")                   << ""                          << "0";
    QTest::newRow("sign alone")              << "-"                         << "0";
    QTest::newRow("zeros only")              << "-000.000"                  << "0";
    QTest::newRow("exponent")                << "1.5E3x"                    << "1500";
    QTest::newRow("D exponent")              << "2d-2"                      << "0.02";
    QTest::newRow("hex 16 bit")              << "&HFFFF"                    << "-1";
    QTest::newRow("octal")                   << "&O17"                      << "15";
    QTest::newRow("fifteen nines")           << "999999999999999"           << "999999999999999";
    QTest::newRow("sixteen nines")           << "9999999999999999"          << "9999999999999999";
    // Eighteen significant digits are more than a double holds, so the text keeps every digit
    // instead of rounding through Val.
    QTest::newRow("contract number")         << "202601060000123457"        << "202601060000123457";
    // The blank, tab and line feed inside are skipped, and the letter after the last blank ends
    // the number.
    QTest::newRow("blanks, tabs, a letter")  << " 2026\t0106 0000\n123457 号" << "202601060000123457";
    QTest::newRow("contract ending in zero") << "2026010600001234570"       << "2026010600001234570";
    QTest::newRow("long with fraction")      << "-0001234567890123456.7800" << "-1234567890123456.78";
    // The exponent moves the point five places left inside the digits: 123456789012345.67890,
    // whose trailing zero is then dropped.
    QTest::newRow("long, exponent inside")   << "12345678901234567890e-5"   << "123456789012345.6789";
    // An exponent past the last digit appends zeros: sixteen digits and e3 give three more.
    QTest::newRow("long, exponent beyond")   << "1234567890123456e3"        << "1234567890123456000";
    QTest::newRow("long and small")          << "0.0000001234567890123456"  << "0.0000001234567890123456";
    // 0x7FFFFFFFFFFFFFFF = 2^63 − 1, written out in full because it has more than 15 digits.
    QTest::newRow("hex beyond 15 digits")    << "&H7FFFFFFFFFFFFFFF"        << "9223372036854775807";
    // An exponent that carries the value out of the double range, up or down, gives "0".
    QTest::newRow("beyond a double")         << "123456789012345678e400"    << "0";
    QTest::newRow("below a double")          << "123456789012345678e-400"   << "0";
    // clang-format on
}

void TestVbCompat::leadingNumberText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(LeadingNumberText(text), expected);
}

// Texts made of a known run of significant digits, with zeros, a sign, a point, an exponent, blanks
// and trailing letters around it: up to 15 digits the text is NumText of Val, beyond that it holds the
// same digits, and Val reads either back as the same number.
void TestVbCompat::leadingNumberTextOfGeneratedTexts()
{
    quint64 seed = 20260106;
    // Each call advances a 64-bit linear congruential state and returns its bits from 33 up,
    // reduced mod n, so results lie in 0..n−1; the fixed seed makes every run build the same 20000
    // texts.
    auto next = [&seed](int n) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return int((seed >> 33) % quint64(n));
    };
    for (int i = 0; i < 20000; ++i) {
        // Between 1 and 24 significant digits, so both the up-to-15 branch and the longer branch
        // below are exercised.
        const int count = 1 + next(24);
        QString digits;
        for (int d = 0; d < count; ++d)
            digits += QChar(u'0' + ((d == 0 || d == count - 1) ? 1 + next(9) : next(10)));
        QString mantissa = QString(next(4), u'0') + digits + QString(next(4), u'0');
        // point ranges over 0..size+1: size puts a trailing point ("12."), and size+1 means the
        // mantissa gets no point.
        const int point = next(mantissa.size() + 2);
        if (point <= mantissa.size())
            mantissa.insert(point, u'.');
        QString text = QString(next(3), u' ') + QStringList{"", "-", "+"}[next(3)] + mantissa;
        // One text in three gets an exponent from −20 to 20.
        if (next(3) == 0)
            text += QStringLiteral("e%1").arg(next(41) - 20);
        text += QStringList{"", "x", " 号", "-3", ",5"}[next(5)]; // none continues the number
        // One whitespace character goes at a random place, even among the digits, because Val
        // skips it anywhere.
        text.insert(next(text.size() + 1), QStringList{"", " ", "\t", "\n"}[next(4)]);

        const QString got = LeadingNumberText(text);
        // Whatever LeadingNumberText extracts, Val must read it as the same number it reads from
        // the whole text.
        QCOMPARE(Val(got), Val(text));
        if (count <= 15) {
            QCOMPARE(got, NumText(Val(text)));
        } else {
            // Beyond 15 digits the sign, point and outer zeros are removed, and what remains must
            // be the generated run exactly; for instance "-1234567890123456.78" leaves
            // "123456789012345678".
            QString kept = got;
            kept.remove(u'-').remove(u'.');
            while (kept.startsWith(u'0'))
                kept.remove(0, 1);
            while (kept.endsWith(u'0'))
                kept.chop(1);
            QCOMPARE(kept, digits);
        }
    }
}

void TestVbCompat::decimalNumber_data()
{
    // DecimalNumber is strict: surrounding blanks, one optional sign right before the digits,
    // digits and at most one point; anything else gives no value.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("expected");
    // clang-format off
    QTest::newRow("integer")           << "257"      << true  << 257.0;
    QTest::newRow("decimals")          << "12.30"    << true  << 12.3;
    QTest::newRow("blanks around")     << "  -3.5 "  << true  << -3.5;
    QTest::newRow("plus")              << "+7"       << true  << 7.0;
    // A missing leading zero or a trailing point is accepted, because Format writes numbers that
    // way.
    QTest::newRow("as Format writes")  << ".5"       << true  << 0.5;
    QTest::newRow("trailing point")    << "257."     << true  << 257.0;
    QTest::newRow("zero")              << "0"        << true  << 0.0;
    QTest::newRow("empty")             << ""         << false << 0.0;
    QTest::newRow("blanks only")       << "   "      << false << 0.0;
    QTest::newRow("point alone")       << "."        << false << 0.0;
    QTest::newRow("sign alone")        << "-"        << false << 0.0;
    QTest::newRow("two signs")         << "+-1"      << false << 0.0;
    QTest::newRow("sign after blank")  << "- 1"      << false << 0.0;
    QTest::newRow("two points")        << "1.2.3"    << false << 0.0;
    QTest::newRow("letters after")     << "12abc"    << false << 0.0;
    QTest::newRow("E exponent")        << "1e5"      << false << 0.0;
    QTest::newRow("D exponent")        << "1d5"      << false << 0.0;
    QTest::newRow("hexadecimal")       << "&H7FFF"   << false << 0.0;
    QTest::newRow("C hexadecimal")     << "0x1A"     << false << 0.0;
    QTest::newRow("inner blanks")      << "1 2 3"    << false << 0.0;
    QTest::newRow("group separator")   << "1,234.50" << false << 0.0;
    QTest::newRow("decimal comma")     << "12,5"     << false << 0.0;
    // Only blanks are trimmed; a tab makes the text refused.
    QTest::newRow("tab around")        << "\t12"     << false << 0.0;
    QTest::newRow("nan")               << "nan"      << false << 0.0;
    QTest::newRow("inf")               << "-inf"     << false << 0.0;
    QTest::newRow("full-width digits") << "１２"      << false << 0.0;
    // A 1 followed by 400 zeros is beyond the double range and is refused instead of becoming
    // infinity.
    QTest::newRow("too large")         << "1" + QString(400, u'0') << false << 0.0;
    // clang-format on
}

void TestVbCompat::decimalNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, expected);
    const std::optional<double> v = DecimalNumber(text);
    QCOMPARE(v.has_value(), isNumber);
    // The expected column of a refused row is never read.
    if (isNumber)
        QCOMPARE(*v, expected);
}

void TestVbCompat::trim()
{
    QCOMPARE(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    // Trim removes only ASCII blanks: the tab here and the U+3000 full-width space below stay in
    // place.
    QCOMPARE(Trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
    QCOMPARE(LTrim(QStringLiteral("  x ")), QStringLiteral("x "));
    QCOMPARE(RTrim(QStringLiteral("  x ")), QStringLiteral("  x"));
    // A text of blanks only trims to an empty string.
    QCOMPARE(Trim(QStringLiteral("   ")), QString());
    QCOMPARE(Trim(QStringLiteral("\u3000全角\u3000")), QStringLiteral("\u3000全角\u3000"));
}

void TestVbCompat::format_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // With "####.##" no leading zero is written and the point stays even with no decimals: 257 →
    // "257.", 0.5 → ".5", 0 → ".".
    QTest::newRow("whole number keeps point") << 257.0 << "####.##" << "257.";
    QTest::newRow("below one drops zero") << 0.5 << "####.##" << ".5";
    QTest::newRow("zero") << 0.0 << "####.##" << ".";
    QTest::newRow("two decimals") << 1234.5678 << "####.##" << "1234.57";
    QTest::newRow("more digits than pattern") << 123456.7 << "####.##" << "123456.7";
    QTest::newRow("one decimal") << 1234.5 << "###.##" << "1234.5";
    QTest::newRow("negative rounds") << -3.456 << "###.##" << "-3.46";
    // Both half-cent rows expect rounding away from zero, unlike RoundHalfEven.
    QTest::newRow("half cent away from zero") << 2.345 << "###.##" << "2.35";
    QTest::newRow("negative half cent") << -2.345 << "###.##" << "-2.35";
    // −0.001 rounds to zero and no minus sign is shown, leaving only ".".
    QTest::newRow("tiny negative shows no sign") << -0.001 << "###.##" << ".";
    // 9.999 rounds to 10.00, and the zero decimals are dropped to give "10.".
    QTest::newRow("carry") << 9.999 << "###.##" << "10.";
    QTest::newRow("large cents") << 1234567.89 << "####.##" << "1234567.89";
    // A % pattern multiplies by 100 and keeps its zeros: 0.0523 → "5.23%", 0 → "0.00%".
    QTest::newRow("percent") << 0.0523 << "0.00%" << "5.23%";
    QTest::newRow("percent zero") << 0.0 << "0.00%" << "0.00%";
    QTest::newRow("percent negative") << -0.1 << "0.00%" << "-10.00%";
    QTest::newRow("percent rounds") << 0.123456 << "0.00%" << "12.35%";
}

void TestVbCompat::format()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(Format(value, pattern), expected);
    // FormatDate writes yyyy-MM-dd with zero padding; it is checked again in every row.
    QCOMPARE(FormatDate(QDate(2026, 3, 7)), QStringLiteral("2026-03-07"));
}

void TestVbCompat::numText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<QString>("expected");
    // NumText(value, digits) rounds to that many significant digits, drops trailing zeros and
    // never writes an exponent.
    QTest::newRow("integer") << 10500.0 << 15 << "10500";
    QTest::newRow("fraction") << 0.5 << 15 << "0.5";
    QTest::newRow("negative") << -10543.0 << 15 << "-10543";
    // 0.1 + 0.2 is 0.30000000000000004 as a double; at 15 digits it is written "0.3".
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << 15 << "0.3";
    QTest::newRow("cents of a million") << 1234567.89 << 15 << "1234567.89";
    QTest::newRow("flow to the cent") << -123456.78 << 15 << "-123456.78";
    QTest::newRow("no exponent, large") << 1e16 << 15 << "10000000000000000";
    QTest::newRow("no exponent, small") << 1e-7 << 15 << "0.0000001";
    QTest::newRow("zero") << 0.0 << 15 << "0";
    QTest::newRow("negative zero") << -0.0 << 15 << "0";
    QTest::newRow("single keeps 7 digits") << 1234567.89 << 7 << "1234568";
    QTest::newRow("single fraction") << 31.5 << 7 << "31.5";
    QTest::newRow("single of a third") << 1.0 / 3 << 7 << "0.3333333";
    // At 15 significant digits this rounds up to 100.000000000000, and the zeros are dropped.
    QTest::newRow("binary tail just under a power of ten") << 99.99999999999999 << 15 << "100";
    QTest::newRow("just under a tenth") << 0.09999999999999999 << 15 << "0.1";
    // Here the last digit is within 15 significant digits, so nothing rounds away.
    QTest::newRow("under a power of ten by its own last digit")
        << 99.9999999999997 << 15 << "99.9999999999997";
    QTest::newRow("fifteen digits") << 123456789012345.0 << 15 << "123456789012345";
    // 1234567890123456 rounds to 15 digits, 123456789012346 × 10, and is written with a trailing
    // zero, not an exponent.
    QTest::newRow("sixteen digits rounded") << 1234567890123456.0 << 15 << "1234567890123460";
    QTest::newRow("fifteen digits with a decimal") << 1234567890123.45 << 15 << "1234567890123.45";
    QTest::newRow("nine decimals") << 0.123456789 << 15 << "0.123456789";
    QTest::newRow("small with few digits") << 0.00012 << 15 << "0.00012";
    QTest::newRow("single, a half rounds to even") << 1234.5675 << 7 << "1234.568";
    // 0.125 is exact in binary, so at 2 digits the half goes to the even 2.
    QTest::newRow("single, exact half") << 0.125 << 2 << "0.12";
    // 9999999.6 at 7 digits becomes 10000000, written with eight digits because no exponent is
    // allowed.
    QTest::newRow("single rounds up a decade") << 9999999.6 << 7 << "10000000";
    // Below 0.0001 the text stays in plain digits, whichever conversion writes it.
    QTest::newRow("a hundred-thousandth") << 0.00001 << 15 << "0.00001";
    QTest::newRow("small with four digits") << 0.00001234 << 15 << "0.00001234";
    QTest::newRow("tiny") << -1.5e-8 << 15 << "-0.000000015";
    QTest::newRow("tiny, many digits") << 1.2345678e-7 << 15 << "0.00000012345678";
}

void TestVbCompat::numText()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(QString, expected);
    const QString text = NumText(value, digits);
    QCOMPARE(text, expected);
    // No conversion path may give an exponent, whatever the row.
    QVERIFY(!text.contains(u'E') && !text.contains(u'e'));
    // What is written, Val reads back.
    if (digits == 15)
        QCOMPARE(Val(text), Val(DoubleText(Val(text))));
}

// The journal's kinds of numbers, each also one step of the double either side, as the correctly rounded
// decimal (Qt's own conversion) writes them.
void TestVbCompat::numTextOfManyAmounts()
{
    QList<double> values;
    quint64 seed = 12345;
    auto next = [&seed] { return (seed = seed * 6364136223846793005ull + 1442695040888963407ull) >> 11; };
    for (int i = 0; i < 5000; ++i) {
        // Whole amounts lie in [−10^12, 10^12).
        const qint64 whole = qint64(next() % 2000000000000ull) - 1000000000000ll;
        for (double scale : {1.0, 10.0, 100.0, 1000.0, 1e6, 1e9})
            values << whole / scale << double(whole % 100000) / scale;
        // next() keeps 53 bits, so dividing by 2^53 gives [0, 1), scaled to [0, 100000);
        // reciprocals of 1..1000 add repeating fractions.
        values << double(next()) / double(1ull << 53) * 1e5 << 1.0 / double(1 + next() % 1000);
    }
    for (int e = -4; e < 15; ++e)
        values << std::pow(10.0, e);
    for (qsizetype i = 0, n = values.size(); i < n; ++i)
        values << std::nextafter(values[i], 0.0) << std::nextafter(values[i], 1e300);
    for (int digits : {15, 7})
        for (double v : values) {
            // 'g' with this precision writes at most that many significant digits without trailing
            // zeros; values it would write with an exponent are skipped, since NumText never
            // writes one.
            const QString expected = QString::number(v, 'g', digits);
            if (!expected.contains(u'e'))
                QCOMPARE(NumText(v, digits), expected);
        }
}

void TestVbCompat::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("expected");
    // RoundHalfEven sends an exact half to the even digit: 2.5 → 2, 3.5 → 4, −2.5 → −2.
    QTest::newRow("half down to even") << 2.5 << 0 << 2.0;
    QTest::newRow("half up to even") << 3.5 << 0 << 4.0;
    QTest::newRow("half of zero") << 0.5 << 0 << 0.0;
    QTest::newRow("negative half") << -2.5 << 0 << -2.0;
    QTest::newRow("above half") << 2.51 << 0 << 3.0;
    // 10000 / 0.985 × 0.015 ≈ 152.28, so this is no half and rounds to 152.
    QTest::newRow("fund commission") << 10000 / 0.985 * 0.015 << 0 << 152.0;
    QTest::newRow("cents half even") << 0.125 << 2 << 0.12;
    QTest::newRow("cents half odd") << 0.135 << 2 << 0.14;
    // The double for 2.675 lies just below it; the row expects the written decimal's half rounded
    // to the even 8, giving 2.68.
    QTest::newRow("decimal half not binary") << 2.675 << 2 << 2.68;
    QTest::newRow("amount to whole") << 10500.5 << 0 << 10500.0;
}

void TestVbCompat::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(double, expected);
    QCOMPARE(RoundHalfEven(value, digits), expected);
}

// Under a locale with a decimal comma (the application object takes the user's), the numbers still
// read and write with a point once the program has set them back.
// A sum of money shown to the cent: the binary remainder of a sum never shows.
void TestVbCompat::moneyToTheCent_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // TwoDecimalText rounds to the cent and drops trailing zeros: 0.5 → "0.5", 0 → "0".
    QTest::newRow("a remainder") << 523.720000000001 << "523.72";
    QTest::newRow("three tenths") << 0.1 + 0.2 << "0.3";
    QTest::newRow("a half") << 0.5 << "0.5";
    QTest::newRow("zero") << 0.0 << "0";
    // −10555.9149999 is below the half cent, so it becomes −10555.91.
    QTest::newRow("negative") << -10555.9149999 << "-10555.91";
    QTest::newRow("large") << 1234567890123.45 << "1234567890123.45";
}

void TestVbCompat::moneyToTheCent()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(TwoDecimalText(value), text);
    // RoundToCents must give the number the expected text parses to, so the two functions agree.
    QCOMPARE(RoundToCents(value), text.toDouble());
}

void TestVbCompat::pointNumbersWhateverTheLocale()
{
    // localedef compiles a German locale into the temporary directory, and LOCPATH makes the C
    // library look for locales there.
    QTemporaryDir dir;
    const QString name = QStringLiteral("de_DE.UTF-8");
    if (QProcess::execute(QStringLiteral("localedef"),
                          {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                           QStringLiteral("UTF-8"), dir.filePath(name)}) != 0)
        QSKIP("localedef cannot make a German locale here");
    qputenv("LOCPATH", dir.path().toLocal8Bit());
    QVERIFY(std::setlocale(LC_ALL, name.toLatin1().constData()));
    // Under the comma locale Val stops at the point, which gives 12, as checked below.
    const double withComma = Val(QStringLiteral("12.5"));
    UsePointNumbers();
    const double withPoint = Val(QStringLiteral("12.5"));
    // Both texts are written while the German locale is still set, after UsePointNumbers.
    const QString written = NumText(0.5) + u'|' + Format(1234.5, QStringLiteral("####.##"));
    // The locale and LOCPATH are restored before any check, because a failed QCOMPARE returns from
    // the slot and would leave them set for later slots.
    std::setlocale(LC_ALL, "C");
    qunsetenv("LOCPATH");
    QCOMPARE(withComma, 12.0); // what the program read before
    QCOMPARE(withPoint, 12.5);
    QCOMPARE(written, QStringLiteral("0.5|1234.5"));
}

void TestVbCompat::utf8Sequences_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("length"); // 0 for no well-formed sequence
    QTest::addColumn<uint>("codePoint");
    // Utf8Sequence returns the byte length of the one well-formed sequence at p, or 0, and sets cp
    // only for a well-formed one.
    QTest::newRow("ASCII") << QByteArray("A") << 1 << 0x41u;
    QTest::newRow("two bytes") << QByteArray("\xC3\xA9z") << 2 << 0xE9u;
    QTest::newRow("three bytes") << QByteArray("\xE4\xB8\xAD") << 3 << 0x4E2Du;
    QTest::newRow("four bytes") << QByteArray("\xF0\xA0\x80\x80") << 4 << 0x20000u;
    QTest::newRow("last code point") << QByteArray("\xF4\x8F\xBF\xBF") << 4 << 0x10FFFFu;
    QTest::newRow("stray continuation") << QByteArray("\x80") << 0 << 0u;
    QTest::newRow("overlong two") << QByteArray("\xC0\x80") << 0 << 0u;
    QTest::newRow("overlong three") << QByteArray("\xE0\x80\x80") << 0 << 0u;
    QTest::newRow("overlong four") << QByteArray("\xF0\x80\x80\x80") << 0 << 0u;
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xA0\x80") << 0 << 0u;
    QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << 0 << 0u;
    QTest::newRow("five-byte lead") << QByteArray("\xF8\x88\x80\x80\x80") << 0 << 0u;
    // The end pointer bounds the read: a sequence cut off by it gives 0.
    QTest::newRow("cut short") << QByteArray("\xE4\xB8") << 0 << 0u;
    QTest::newRow("continuation missing") << QByteArray("\xE4\xB8" "A") << 0 << 0u;
}

void TestVbCompat::utf8Sequences()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, length);
    QFETCH(uint, codePoint);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    char32_t cp = 0;
    QCOMPARE(Utf8Sequence(p, p + bytes.size(), cp), length);
    if (length)
        QCOMPARE(uint(cp), codePoint);
}

// Every code point Qt writes as UTF-8 reads back whole, and no shorter piece of it reads at all.
void TestVbCompat::utf8SequencesOfEveryCodePoint()
{
    // Surrogates are skipped because they have no UTF-8 form; every other code point up to
    // U+10FFFF is tried.
    for (char32_t u = 0; u <= 0x10FFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF)
            continue;
        // Not through fromUcs4, which takes a leading U+FEFF for a byte-order mark.
        const QChar pair[2] = {QChar(QChar::highSurrogate(u)), QChar(QChar::lowSurrogate(u))};
        const QString one = QChar::requiresSurrogates(u) ? QString(pair, 2) : QString(QChar(char16_t(u)));
        const QByteArray bytes = one.toUtf8();
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
        char32_t cp = 0;
        // The whole encoding must be taken as one sequence of exactly its own length, with the
        // same code point.
        if (Utf8Sequence(p, p + bytes.size(), cp) != bytes.size() || cp != u)
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(u), 4, 16, QLatin1Char('0'))));
        // Dropping the last byte must make the sequence unreadable; one-byte sequences have
        // nothing shorter to try.
        if (bytes.size() > 1 && Utf8Sequence(p, p + bytes.size() - 1, cp) != 0)
            QFAIL(qPrintable(QStringLiteral("U+%1 cut short").arg(uint(u), 4, 16, QLatin1Char('0'))));
    }
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication; none of these tests uses widgets.
QTEST_GUILESS_MAIN(TestVbCompat)
#include "tst_vbcompat.moc"
