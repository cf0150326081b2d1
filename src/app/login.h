#pragma once
// Login and session start: password check with the wrong-password counter, the login log,
// stale locks, shift start, house and station settings, rights and member expiry.
#include <QString>
#include <QStringList>
#include "data/refusal.h"

namespace kw {
class Database;
struct SessionState;

struct LoginOutcome {
    enum Kind { NoSuchOperator, Disabled, WrongPassword, TooManyWrong, Ok };
    Kind kind = NoSuchOperator;
    QString message;     // text for the message box (empty for NoSuchOperator and Ok)
    QString title;
};

// The amount of the initial cash screen "设定初始金额" written to [curr] cr, where startShift
// reads it. No refusal when written, else the amount's refusal
// (amountTextRefusal), or kOpeningCashNotWritten when KW.ini could not be written, in which
// case the shift must not start: it would record whatever cr held before.
Refusal WriteOpeningCash(const QString& text);
extern const QString kOpeningCashNotWritten;

class LoginService {
public:
    LoginService(Database& main, Database& lock) : m_main(main), m_lock(lock) {}

    QStringList operatorNames();                    // table order, disabled ones included

    // Checks name and password. The counter of wrong passwords lives as long as this object
    // (the whole program run): the fifth wrong password answers TooManyWrong.
    LoginOutcome checkPassword(const QString& name, const QString& password);
    int wrongPasswords() const { return m_wrong; }

    // After Ok, in this order: recordLogin; if !hasOpenShift the screen asks the initial cash
    // (which writes [curr] cr) and calls startShift; then loadSession.
    void recordLogin(const QString& name);          // login log + this station's stale locks
    bool hasOpenShift(const QString& name);
    // jbb row with the cash of [curr] cr (its leading number, 0 if none); a number too long
    // for an amount throws DbError("金额超出范围") rather than start the shift with 0.
    void startShift(const QString& name);
    void loadSession(const QString& name, SessionState& s);   // settings, rights, member expiry

    void loadHouseSettings(SessionState& s);        // jzqzsz, mlsz, jfsz (empty ones get a row)
    void loadRights(const QString& name, SessionState& s);
    int expireMembers();                            // members past their expiry date -> "停用"

private:
    Database& m_main;
    Database& m_lock;
    int m_wrong = 0;
};

} // namespace kw
