#include "themepalette.h"

#include <QtGlobal>
#include <iterator>

namespace {

struct Pair
{
    QRgb light;
    QRgb dark;
};

// In the order of ThemePalette::Token.
constexpr Pair kPalette[] = {
    {0xFF0969DA, 0xFF58A6FF}, // accentColor
    {0xFF1A7F37, 0xFF3FB950}, // successColor
    {0xFF9A6700, 0xFFD29922}, // warningColor
    {0xFFCF222E, 0xFFF85149}, // errorColor
    {0xFF24292F, 0xFFF0F6FC}, // textPrimaryColor
    {0xFF57606A, 0xFF8B949E}, // textSecondaryColor
    {0xFF6E7781, 0xFF6E7681}, // textTertiaryColor
    {0xFFD0D7DE, 0xFF30363D}, // borderColor
    {0xFFEAEEF2, 0xFF30363D}, // surfaceOverlayColor
    {0xFFFFFFFF, 0xFF0D1117}, // canvasColor
    {0xFFF6F8FA, 0xFF161B22}, // surfaceColor
    {0xFFEFF2F5, 0xFF21262D}, // raisedColor
    {0xFFFFFFFF, 0xFF1C2128}, // elevatedColor
    {0xFFFFFFFF, 0xFF161B22}, // dialogColor
    {0xFFFFFFFF, 0xFF0D1117}, // inputColor
    {0xFFD8DEE4, 0xFF30363D}, // dividerColor
    {0xFFEAEEF2, 0xFF21262D}, // hoverColor
    {0xFFE1E6EB, 0xFF292E36}, // pressedColor
    {0x661F2328, 0x99010409}, // scrimColor
    {0x2E1F2328, 0x66010409}, // shadowColor
    {0xFFFFFFFF, 0xFF0D1117}, // textOnAccentColor
    {0xFFFFFFFF, 0xFFFFFFFF}, // textOnErrorColor
    {0xFFEAEEF2, 0xFF30363D}, // disabledFillColor
    {0xFF8C959F, 0xFF6E7681}, // disabledTextColor
    {0xFFDDF4FF, 0x1A58A6FF}, // accentContainerColor
    {0xFF0550AE, 0xFF79C0FF}, // accentContainerTextColor
    {0xFFDAFBE1, 0x1A3FB950}, // successContainerColor
    {0xFF116329, 0xFF56D364}, // successContainerTextColor
    {0xFFFFF8C5, 0x1AD29922}, // warningContainerColor
    {0xFF7D4E00, 0xFFE3B341}, // warningContainerTextColor
    {0xFFFFEBE9, 0x1AF85149}, // errorContainerColor
    {0xFFA40E26, 0xFFFFA198}, // errorContainerTextColor
};
static_assert(std::size(kPalette) == ThemePalette::TokenCount);

} // namespace

ThemePalette::ThemePalette(QObject *parent) : QObject(parent) {}

void ThemePalette::setDarkness(qreal darkness)
{
    if (darkness == m_darkness) return;
    m_darkness = darkness;
    Q_EMIT changed();
}

QRgb ThemePalette::lightValue(Token token) { return kPalette[token].light; }

QRgb ThemePalette::darkValue(Token token) { return kPalette[token].dark; }

QColor ThemePalette::mix(Token token, qreal darkness)
{
    // Channels as fractions of 255, mixed in double and handed to QColor as
    // Qt.rgba() does, so the colours are the ones the screens always had.
    const QRgb from = kPalette[token].light, to = kPalette[token].dark;
    const auto channel = [darkness](int a, int b) {
        const double x = a / 255.0, y = b / 255.0;
        return qBound(0.0, x + (y - x) * darkness, 1.0);
    };
    return QColor::fromRgbF(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)),
                            channel(qBlue(from), qBlue(to)), channel(qAlpha(from), qAlpha(to)));
}
