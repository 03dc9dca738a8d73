/*
 * Keeps the service's records in SQLite through a single connection that the request threads take
 * in turn. Callers run open() first, which sets the connection up and creates the tables. Changes
 * then go through transaction(), which commits or rolls back the work handed to it and lets one
 * change be built from several calls on the same thread. Reads take the same lock, run a
 * short-lived Statement and copy its rows into plain structs, so nothing returned depends on the
 * connection. One-time imports leave a row in the flags table within the same transaction as their
 * data, so data and mark are stored together or not at all.
 */
#include "ServiceDatabase.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace ZelService {

namespace {

// Run at each open, so every statement has to be harmless when its table or index is already
// there. IF NOT EXISTS leaves an existing table as it is: a column added here does not reach an
// existing database and needs its own step, as addSessionDigests does for token_digest. The index
// on that column is made there too, because here it would fail on a sessions table that lacks the
// column. room_pictures.house_id is text without a foreign key, so pictures can be recorded for an
// id that has no row in houses.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS users ("
    " id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, account_code INTEGER NOT NULL,"
    " iterations INTEGER NOT NULL, salt_hex TEXT NOT NULL, key_hex TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sessions ("
    " id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " started TEXT NOT NULL DEFAULT (datetime('now')), token_digest TEXT);"
    "CREATE TABLE IF NOT EXISTS houses ("
    " id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " name TEXT NOT NULL, package TEXT NOT NULL, picture TEXT NOT NULL DEFAULT '',"
    " kind TEXT NOT NULL DEFAULT '', style TEXT NOT NULL DEFAULT '', colour TEXT NOT NULL DEFAULT '',"
    " description TEXT NOT NULL DEFAULT '', created TEXT NOT NULL DEFAULT (datetime('now')));"
    "CREATE INDEX IF NOT EXISTS houses_by_user ON houses(user_id, id);"
    "CREATE TABLE IF NOT EXISTS room_pictures ("
    " id INTEGER PRIMARY KEY, house_id TEXT NOT NULL, room TEXT NOT NULL, colour TEXT NOT NULL,"
    " file TEXT NOT NULL, uploaded TEXT NOT NULL DEFAULT (datetime('now')), UNIQUE(house_id, file));"
    "CREATE TABLE IF NOT EXISTS products ("
    " id INTEGER PRIMARY KEY, name TEXT NOT NULL, class_id TEXT NOT NULL, price_cents INTEGER NOT NULL,"
    " package TEXT NOT NULL UNIQUE, picture TEXT NOT NULL, spec TEXT NOT NULL DEFAULT '');"
    "CREATE TABLE IF NOT EXISTS product_classes (class_id TEXT PRIMARY KEY, name TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS flags (name TEXT PRIMARY KEY);";

// A prepared statement, finalised when it goes.
class Statement {
public:
    // A failed prepare leaves m_stmt null and is not reported here; callers notice through ok(),
    // or through run() and step() failing.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_stmt != nullptr; }
    Statement& bind(int i, const std::string& text)
    {
        // Parameters count from 1, while the result columns read below count from 0.
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string may be passed. The
        // explicit length keeps zero bytes inside the text.
        sqlite3_bind_text(m_stmt, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, std::int64_t value)
    {
        sqlite3_bind_int64(m_stmt, i, value);
        return *this;
    }
    // SQLITE_ROW or SQLITE_DONE, anything else is an error.
    int step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_ERROR; }
    // For statements that give no rows: a row coming back counts as failure, just like an error.
    bool run() { return step() == SQLITE_DONE; }
    std::string text(int i) const
    {
        // The text is fetched before its byte count, because fetching may convert the value and
        // change its length. SQLite owns the pointer and may drop it at the next step, hence the
        // copy. NULL becomes an empty string, so the two look the same to callers.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, i))) : std::string();
    }
    std::int64_t integer(int i) const { return sqlite3_column_int64(m_stmt, i); }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Reads by position: the SELECT must list id, name, account_code, iterations, salt_hex, key_hex in
// this order, as user() and users() do.
StoredUser readUser(const Statement& s)
{
    StoredUser u;
    u.id = s.integer(0);
    u.name = s.text(1);
    u.accountCode = static_cast<unsigned>(s.integer(2));
    u.iterations = static_cast<int>(s.integer(3));
    u.saltHex = s.text(4);
    u.keyHex = s.text(5);
    return u;
}

// Shared start of the house queries, to which each caller adds its WHERE and ORDER BY. The column
// order must match readHouse. The join turns user_id into the owner's name, and conditions must
// use the aliases h and u because both tables have id and name.
const char* const kHouseColumns =
    "SELECT h.id, u.name, h.name, h.package, h.picture, h.kind, h.style, h.colour, h.description, h.created"
    " FROM houses h JOIN users u ON u.id = h.user_id ";

StoredHouse readHouse(const Statement& s)
{
    StoredHouse h;
    h.id = s.integer(0);
    h.owner = s.text(1);
    h.name = s.text(2);
    h.package = s.text(3);
    h.picture = s.text(4);
    h.kind = s.text(5);
    h.style = s.text(6);
    h.colour = s.text(7);
    h.description = s.text(8);
    h.created = s.text(9);
    return h;
}

// The column order must match readProduct; callers append their own WHERE or ORDER BY.
const char* const kProductColumns = "SELECT id, name, class_id, price_cents, package, picture, spec FROM products ";

StoredProduct readProduct(const Statement& s)
{
    StoredProduct p;
    p.id = s.integer(0);
    p.name = s.text(1);
    p.classId = s.text(2);
    p.priceCents = s.integer(3);
    p.package = s.text(4);
    p.picture = s.text(5);
    p.spec = s.text(6);
    return p;
}

// One line of an old users.txt: name (percent-encoded), code, iterations,
// salt, key, separated by tabs.
std::optional<StoredUser> parseUsersLine(const std::string& line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    // Splitting comes before decoding, so an encoded tab (%09) in a name does not cut the line.
    // getline gives no field after a final tab, so a line whose key is empty yields four fields
    // and is refused here.
    if (fields.size() != 5)
        return std::nullopt;
    StoredUser user;
    std::string name;
    const std::string& raw = fields[0];
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A percent sign counts as an escape only with two hex digits after it; otherwise it is
        // kept as it stands. "a%20b" becomes "a b": at i = 1 the digits "20" give character 32 and
        // i moves on past them. In "50%" the sign has nothing behind it and stays.
        if (raw[i] == '%' && i + 2 < raw.size() && std::isxdigit(static_cast<unsigned char>(raw[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
            name += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            name += raw[i];
        }
    }
    user.name = name;
    // stoul and stoi throw on text that does not start with a number and on values out of range;
    // both make the line invalid instead of ending the import.
    try {
        user.accountCode = static_cast<unsigned>(std::stoul(fields[1]));
        user.iterations = std::stoi(fields[2]);
    } catch (...) {
        return std::nullopt;
    }
    user.saltHex = fields[3];
    user.keyHex = fields[4];
    // The iteration count must lie between 1 and 10000000, and name, salt and key must be filled.
    // A line that breaks this gives no user at all, never a partly filled one.
    if (user.name.empty() || user.iterations <= 0 || user.iterations > 10000000 || user.saltHex.empty()
        || user.keyHex.empty())
        return std::nullopt;
    return user;
}

} // namespace

// Only remembers the path; the file is not touched until open().
ServiceDatabase::ServiceDatabase(std::filesystem::path file) : m_file(std::move(file)) {}

ServiceDatabase::~ServiceDatabase()
{
    if (m_db)
        sqlite3_close(m_db);
}

// Runs one or more statements separated by semicolons and stops at the first that fails. It takes
// no lock itself: open() and transaction() hold m_lock around it. The message is allocated by
// SQLite, so it goes back through sqlite3_free, which accepts null.
bool ServiceDatabase::exec(const std::string& sql, std::string* error) const
{
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    setError(error, std::string("database: ") + (message ? message : "error"));
    sqlite3_free(message);
    return false;
}

bool ServiceDatabase::open(std::string* error)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Created owner-only: the users' keys are in it.
    const int fd = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, "cannot open " + m_file.string());
        return false;
    }
    ::close(fd);
    // No SQLITE_OPEN_CREATE is needed, since the file exists by now; SQLite treats an empty file
    // as a new database.
    if (sqlite3_open_v2(m_file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // A failed open usually still hands back a handle that holds the error text, so the
        // message is read before the handle is closed. m_db goes back to null so that
        // transaction() and the destructor see the database as not open.
        setError(error, "cannot open the database " + m_file.string() + ": " + sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    return exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;", error)
        && transaction([this](std::string* e) { return exec(kSchema, e) && addSessionDigests(e); }, error);
}

bool ServiceDatabase::addSessionDigests(std::string* error)
{
    // A database of an earlier version has sessions without tokens: they
    // get the column, and no token leads to them.
    bool present = false;
    {
        // The inner block finalises this query before ALTER TABLE changes the table it asks about.
        Statement s(m_db, "SELECT 1 FROM pragma_table_info('sessions') WHERE name = 'token_digest'");
        present = s.ok() && s.step() == SQLITE_ROW;
    }
    // ALTER TABLE ADD COLUMN has no IF NOT EXISTS form, so the column is looked up first. The
    // index must follow the column it covers. Rows already there get NULL, which no "token_digest
    // = ?" ever matches.
    return (present || exec("ALTER TABLE sessions ADD COLUMN token_digest TEXT", error))
        && exec("CREATE INDEX IF NOT EXISTS sessions_by_token ON sessions(token_digest)", error);
}

bool ServiceDatabase::transaction(const std::function<bool(std::string*)>& work, std::string* error)
{
    // The mutex is recursive so that work may call other methods of this class, which lock it
    // again on the same thread. Other threads wait here until the outermost call has committed or
    // rolled back.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_db) {
        setError(error, "the database is not open");
        return false;
    }
    // Restores the count on every way out of the scope, an exception included.
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    };
    // SQLite does not nest BEGIN, so an inner call just runs its work in the transaction already
    // open. It neither commits nor rolls back: the outer work must pass a failure on by returning
    // false, or the inner call's changes so far are committed with the rest. A depth above 0 can
    // only belong to this thread, since it is read under the lock.
    if (m_transactionDepth > 0) {
        const Depth inner(m_transactionDepth);
        return work(error);
    }
    // IMMEDIATE takes the write lock at the start, so a rival writer is met here, before any work
    // has run, and not halfway through it.
    if (!exec("BEGIN IMMEDIATE", error))
        return false;
    bool done = false;
    {
        const Depth outer(m_transactionDepth);
        done = work(error);
    }
    // A failed COMMIT falls through to the rollback as well, so the connection is not left inside
    // a transaction.
    if (done && exec("COMMIT", error))
        return true;
    // Passes no error target, so the reason set by the work or by COMMIT stays for the caller.
    exec("ROLLBACK", nullptr);
    return false;
}

bool ServiceDatabase::flag(const std::string& key) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Statement s(m_db, "SELECT 1 FROM flags WHERE name = ?");
    return s.ok() && s.bind(1, key).step() == SQLITE_ROW;
}

// Takes no lock and opens no transaction of its own: the callers run it as the last step of their
// transaction's work, so the mark is stored only along with the data it stands for. Setting a flag
// twice succeeds and changes nothing.
bool ServiceDatabase::setFlag(const std::string& key, std::string* error)
{
    Statement s(m_db, "INSERT OR IGNORE INTO flags(name) VALUES (?)");
    if (s.bind(1, key).run())
        return true;
    setError(error, std::string("database: ") + sqlite3_errmsg(m_db));
    return false;
}

// Adds the user or, if the name is taken, overwrites code, iterations, salt and key in place.
// Updating the row keeps its id, so the user's houses and sessions stay attached; replacing the
// row would delete it and cascade to them.
bool ServiceDatabase::putUser(const StoredUser& user, std::string* error)
{
    return transaction(
        [&](std::string* e) {
            Statement s(m_db,
                        "INSERT INTO users(name, account_code, iterations, salt_hex, key_hex) VALUES (?, ?, ?, ?, ?)"
                        " ON CONFLICT(name) DO UPDATE SET account_code = excluded.account_code,"
                        " iterations = excluded.iterations, salt_hex = excluded.salt_hex, key_hex = excluded.key_hex");
            s.bind(1, user.name).bind(2, std::int64_t(user.accountCode)).bind(3, std::int64_t(user.iterations));
            s.bind(4, user.saltHex).bind(5, user.keyHex);
            if (s.run())
                return true;
            setError(e, std::string("database: ") + sqlite3_errmsg(m_db));
            return false;
        },
        error);
}

std::optional<StoredUser> ServiceDatabase::user(const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Statement s(m_db, "SELECT id, name, account_code, iterations, salt_hex, key_hex FROM users WHERE name = ?");
    if (s.ok() && s.bind(1, name).step() == SQLITE_ROW)
        return readUser(s);
    return std::nullopt;
}

// Lists users by id; a failed prepare gives an empty list.
std::vector<StoredUser> ServiceDatabase::users() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<StoredUser> out;
    Statement s(m_db, "SELECT id, name, account_code, iterations, salt_hex, key_hex FROM users ORDER BY id");
    while (s.ok() && s.step() == SQLITE_ROW)
        out.push_back(readUser(s));
    return out;
}

bool ServiceDatabase::importUsersFileOnce(const std::filesystem::path& usersFile, std::string* error)
{
    if (flag("users-file-imported"))
        return true;
    // Lines and mark go in together: a database error on any line undoes the whole import, and the
    // next call starts afresh. A missing file reads as no lines and still sets the mark, so a file
    // put there later is not imported.
    return transaction(
        [&](std::string* e) {
            std::ifstream in(usersFile, std::ios::binary);
            std::string line;
            while (in && std::getline(in, line)) {
                // The file is read in binary mode, so the carriage return of a CRLF line ending is
                // still there and would end up in the last field, the key.
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                if (line.empty() || line[0] == '#')
                    continue;
                const auto parsed = parseUsersLine(line);
                if (!parsed)
                    continue; // a damaged line was skipped by the old reader too
                // OR IGNORE keeps a user who is already in the table, and of two lines with the
                // same name the first one counts.
                Statement s(m_db, "INSERT OR IGNORE INTO users(name, account_code, iterations, salt_hex, key_hex)"
                                  " VALUES (?, ?, ?, ?, ?)");
                s.bind(1, parsed->name).bind(2, std::int64_t(parsed->accountCode));
                s.bind(3, std::int64_t(parsed->iterations)).bind(4, parsed->saltHex).bind(5, parsed->keyHex);
                if (!s.run()) {
                    setError(e, std::string("database: ") + sqlite3_errmsg(m_db));
                    return false;
                }
            }
            return setFlag("users-file-imported", e);
        },
        error);
}

bool ServiceDatabase::addSession(const std::string& userName, const std::string& tokenDigest, std::string* error)
{
    return transaction(
        [&](std::string* e) {
            // Looks up the user's id and inserts the session in one statement. An unknown name
            // selects no row, and the statement then succeeds without inserting, so the count of
            // changed rows has to be checked too.
            Statement s(m_db, "INSERT INTO sessions(user_id, token_digest) SELECT id, ? FROM users WHERE name = ?");
            if (s.bind(1, tokenDigest).bind(2, userName).run() && sqlite3_changes(m_db) == 1)
                return true;
            setError(e, std::string("database: ") + sqlite3_errmsg(m_db));
            return false;
        },
        error);
}

std::optional<std::string> ServiceDatabase::sessionUser(const std::string& tokenDigest) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Statement s(m_db, "SELECT u.name FROM sessions s JOIN users u ON u.id = s.user_id WHERE s.token_digest = ?");
    // An empty digest is refused before any lookup, so it can never stand for a session.
    if (tokenDigest.empty() || !s.ok() || s.bind(1, tokenDigest).step() != SQLITE_ROW)
        return std::nullopt;
    return s.text(0);
}

// Finds the owner by name as addSession does, so an unknown owner inserts nothing and fails
// through the change count. On success the new row's id is written back into `house`; when called
// within a larger transaction, that id counts only once the outer one commits.
bool ServiceDatabase::addHouse(StoredHouse& house, std::string* error)
{
    return transaction(
        [&](std::string* e) {
            Statement s(m_db, "INSERT INTO houses(user_id, name, package, picture, kind, style, colour, description)"
                              " SELECT id, ?, ?, ?, ?, ?, ?, ? FROM users WHERE name = ?");
            s.bind(1, house.name).bind(2, house.package).bind(3, house.picture).bind(4, house.kind);
            s.bind(5, house.style).bind(6, house.colour).bind(7, house.description).bind(8, house.owner);
            if (!s.run() || sqlite3_changes(m_db) != 1) {
                setError(e, "no such user: " + house.owner);
                return false;
            }
            // Belongs to the insert above, because the transaction holds the lock and no other
            // thread can insert on this connection in between.
            house.id = sqlite3_last_insert_rowid(m_db);
            return true;
        },
        error);
}

std::vector<StoredHouse> ServiceDatabase::housesOf(const std::string& owner) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<StoredHouse> out;
    // The joined string is a temporary that lives until the end of this statement, which is enough
    // because SQLite needs the SQL text only while preparing.
    Statement s(m_db, (std::string(kHouseColumns) + "WHERE u.name = ? ORDER BY h.id").c_str());
    s.bind(1, owner);
    while (s.ok() && s.step() == SQLITE_ROW)
        out.push_back(readHouse(s));
    return out;
}

std::optional<StoredHouse> ServiceDatabase::house(std::int64_t id) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Statement s(m_db, (std::string(kHouseColumns) + "WHERE h.id = ?").c_str());
    if (s.ok() && s.bind(1, id).step() == SQLITE_ROW)
        return readHouse(s);
    return std::nullopt;
}

// One owner may have several works with the same package name; the highest id wins. With ids 4 and
// 9 both matching, descending order puts 9 first, and only that row is read.
std::optional<StoredHouse> ServiceDatabase::houseByPackage(const std::string& owner, const std::string& package) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Statement s(m_db, (std::string(kHouseColumns) + "WHERE u.name = ? AND h.package = ? ORDER BY h.id DESC").c_str());
    if (s.ok() && s.bind(1, owner).bind(2, package).step() == SQLITE_ROW)
        return readHouse(s);
    return std::nullopt;
}

std::vector<StoredHouse> ServiceDatabase::housesWithPicture(const std::string& picture) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<StoredHouse> out;
    Statement s(m_db, (std::string(kHouseColumns) + "WHERE h.picture = ? ORDER BY h.id").c_str());
    s.bind(1, picture);
    while (s.ok() && s.step() == SQLITE_ROW)
        out.push_back(readHouse(s));
    return out;
}

// An id that matches no work changes no row and still returns true; success means the statement
// ran, not that the work exists.
bool ServiceDatabase::setHousePicture(std::int64_t id, const std::string& picture, std::string* error)
{
    return transaction(
        [&](std::string* e) {
            Statement s(m_db, "UPDATE houses SET picture = ? WHERE id = ?");
            if (s.bind(1, picture).bind(2, id).run())
                return true;
            setError(e, std::string("database: ") + sqlite3_errmsg(m_db));
            return false;
        },
        error);
}

// The pair of house and file identifies a picture. A repeated upload updates that row, so its id
// and its place in roomPicturesOf stay: if rows 1 and 2 exist and the file of row 1 is sent again,
// it is still listed first, with a new time.
bool ServiceDatabase::recordRoomPicture(const StoredRoomPicture& picture, std::string* error)
{
    return transaction(
        [&](std::string* e) {
            Statement s(m_db, "INSERT INTO room_pictures(house_id, room, colour, file) VALUES (?, ?, ?, ?)"
                              " ON CONFLICT(house_id, file) DO UPDATE SET room = excluded.room,"
                              " colour = excluded.colour, uploaded = datetime('now')");
            s.bind(1, picture.houseId).bind(2, picture.room).bind(3, picture.colour).bind(4, picture.file);
            if (s.run())
                return true;
            setError(e, std::string("database: ") + sqlite3_errmsg(m_db));
            return false;
        },
        error);
}

std::vector<StoredRoomPicture> ServiceDatabase::roomPicturesOf(const std::string& houseId) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<StoredRoomPicture> out;
    Statement s(m_db, "SELECT house_id, room, colour, file, uploaded FROM room_pictures WHERE house_id = ? ORDER BY id");
    s.bind(1, houseId);
    // The braces fill StoredRoomPicture by member order, so the SELECT list and the struct's
    // fields must stay in step.
    while (s.ok() && s.step() == SQLITE_ROW)
        out.push_back({s.text(0), s.text(1), s.text(2), s.text(3), s.text(4)});
    return out;
}

// Deletes the rows, not the picture files. Having nothing to delete is a success.
bool ServiceDatabase::forgetRoomPictures(const std::string& houseId, std::string* error)
{
    return transaction(
        [&](std::string* e) {
            Statement s(m_db, "DELETE FROM room_pictures WHERE house_id = ?");
            if (s.bind(1, houseId).run())
                return true;
            setError(e, std::string("database: ") + sqlite3_errmsg(m_db));
            return false;
        },
        error);
}

bool ServiceDatabase::catalogueLoaded() const
{
    return flag("catalogue-loaded");
}

bool ServiceDatabase::loadCatalogue(const std::vector<StoredProduct>& products, std::string* error)
{
    return transaction(
        [&](std::string* e) {
            for (const StoredProduct& p : products) {
                // The package name is unique, so a product with a package already stored replaces
                // the old row and gets a new id. Within one call the last product with a given
                // package remains.
                Statement s(m_db, "INSERT OR REPLACE INTO products(name, class_id, price_cents, package, picture, spec)"
                                  " VALUES (?, ?, ?, ?, ?, ?)");
                s.bind(1, p.name).bind(2, p.classId).bind(3, p.priceCents).bind(4, p.package);
                s.bind(5, p.picture).bind(6, p.spec);
                if (!s.run()) {
                    setError(e, std::string("database: ") + sqlite3_errmsg(m_db));
                    return false;
                }
            }
            // Set even for an empty list, so catalogueLoaded() then reports true with no products
            // stored.
            return setFlag("catalogue-loaded", e);
        },
        error);
}

std::vector<StoredProduct> ServiceDatabase::products() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<StoredProduct> out;
    // class_id is text and sorts as text: class "12" comes before class "9". Within a class the
    // products follow their ids.
    Statement s(m_db, (std::string(kProductColumns) + "ORDER BY class_id, id").c_str());
    while (s.ok() && s.step() == SQLITE_ROW)
        out.push_back(readProduct(s));
    return out;
}

std::optional<StoredProduct> ServiceDatabase::productByFile(const std::string& file) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    Statement s(m_db, (std::string(kProductColumns) + "WHERE package = ?").c_str());
    if (s.ok() && s.bind(1, file).step() == SQLITE_ROW)
        return readProduct(s);
    return std::nullopt;
}

bool ServiceDatabase::classNamesLoaded() const
{
    return flag("class-names-loaded");
}

// Works like loadCatalogue: a known class takes the new name, classes absent from `names` keep
// theirs, and any failure undoes the whole call, the mark included.
bool ServiceDatabase::loadClassNames(const std::map<std::string, std::string>& names, std::string* error)
{
    return transaction(
        [&](std::string* e) {
            for (const auto& [classId, name] : names) {
                Statement s(m_db, "INSERT OR REPLACE INTO product_classes(class_id, name) VALUES (?, ?)");
                s.bind(1, classId).bind(2, name);
                if (!s.run()) {
                    setError(e, std::string("database: ") + sqlite3_errmsg(m_db));
                    return false;
                }
            }
            return setFlag("class-names-loaded", e);
        },
        error);
}

std::map<std::string, std::string> ServiceDatabase::classNames() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::map<std::string, std::string> out;
    Statement s(m_db, "SELECT class_id, name FROM product_classes");
    while (s.ok() && s.step() == SQLITE_ROW)
        out[s.text(0)] = s.text(1);
    return out;
}

} // namespace ZelService
