/*
 * Chooses how one of the seven trade sums is shown, cent-rounded or as summed, and copies a
 * finished display's where-texts and row count into module globals.
 */
#include "reports/QueryGrid.h"

#include "app/Globals.h"
#include "app/VbCompat.h"

namespace tv {

QString TradeSumText(int sum, double value)
{
    static constexpr bool kToTheCent[7] = {false, true, true, true, false, false, true};
    return sum >= 0 && sum < 7 && kToTheCent[sum] ? TwoDecimalText(value) : NumText(value);
}

void PublishQueryState(const QueryDisplay &d)
{
    g_RepWhere = d.repWhere;
    if (d.lastWhere)
        g_LastWhere = *d.lastWhere;
    if (d.listRows)
        g_ListRows = *d.listRows;
}

} // namespace tv
