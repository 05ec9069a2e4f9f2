/*
 * Builds the generic look-up screen's declaration from the stored list description. The texts and
 * limits are copied, and the in-use check, insert and delete are routed to the list functions with
 * that same list.
 */
#include "registries/screens/LookupScreens.h"

namespace arvo {

LookupDecl lookupDecl(Lookup which)
{
    const LookupList& list = lookupList(which);
    LookupDecl d;
    d.table = list.table;
    d.caption = list.caption;
    d.nameLabel = list.nameLabel;
    d.nameObject = list.nameObject;
    d.maxLength = list.maxLength;
    d.hints = {list.hint};
    d.inUseCaption = QStringLiteral("Atenção");
    d.inUseIcon = MsgIcon::Information;
    d.confirmText = list.confirmText;
    d.confirmCaption = list.confirmCaption;
    // The list's own flag decides whether the confirmation defaults to No.
    d.confirmButtons = list.confirmDefaultsToNo ? MsgButtons::YesNoDefaultNo : MsgButtons::YesNo;
    // The lambdas keep a reference to the object lookupList returned, so that object must outlive
    // the declaration and the screen using it.
    d.inUse = [&list](Db& db, qint64 key) { return lookupInUse(db, list, key); };
    // The added row's result value is dropped, and only a failure is passed on to the screen.
    d.insert = [&list](Db& db, const QString& name, const QString& user) -> Status {
        auto added = addLookupName(db, list, name, user);
        if (!added)
            return added.error();
        return {};
    };
    d.remove = [&list](Db& db, qint64 key, const QString& name, const QString& user) {
        return deleteLookupRow(db, list, key, name, user);
    };
    return d;
}

} // namespace arvo
