// GLib names struct members "signals": Qt's keywords stay off in this file.
#ifndef QT_NO_KEYWORDS
#define QT_NO_KEYWORDS
#endif

#include "model/calendar/CalendarStore.h"

#include "design/Catalog.h"
#include "model/Background.h"

#include <QThreadPool>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <map>
#include <mutex>

#include <libecal/libecal.h>

namespace zelk {

namespace {

// Calendars are read from what their backend has now; a remote one that connects later
// announces its events through the views.
constexpr int connectSeconds = 1;

// Qt gives each of its threads a GLib context of its own, which a pool thread never runs: the
// service's objects made under it would announce into it. Made without it, they announce into
// the default context, which the main thread's dispatcher runs.
struct OnDefaultContext
{
    // Null when the thread runs without a context of its own; both halves below then do nothing.
    // It is read before the constructor body pops it, which is what lets the destructor put the
    // same one back.
    GMainContext *own = g_main_context_get_thread_default();
    OnDefaultContext()
    {
        // The pop gives up the reference held by the thread's stack of contexts, so one is taken
        // first to keep the context alive until it is pushed again. Both ends of this object's
        // life must be on the same thread.
        if (own) {
            g_main_context_ref(own);
            g_main_context_pop_thread_default(own);
        }
    }
    ~OnDefaultContext()
    {
        if (own) {
            g_main_context_push_thread_default(own);
            g_main_context_unref(own);
        }
    }
    // A copy would push the context a second time when it is destroyed and drop a reference it
    // never took.
    OnDefaultContext(const OnDefaultContext &) = delete;
    OnDefaultContext &operator=(const OnDefaultContext &) = delete;
};

// Owns the GError of a GLib call and frees it at the end of the scope, so the early returns below
// need no cleanup.
struct ErrorBox
{
    GError *error = nullptr;
    ~ErrorBox() { g_clear_error(&error); }
    // Clears what an earlier call left before handing out the pointer, since GLib expects it to
    // hold null on entry. One box can therefore serve several calls in a row.
    GError **out() { g_clear_error(&error); return &error; }
    QString text() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

// Owns one reference to a GObject. The constructor takes over a reference the caller already has
// and adds none, so it must not be given a borrowed pointer.
template<typename T>
struct Ref
{
    T *object = nullptr;
    Ref() = default;
    explicit Ref(T *taken) : object(taken) {}
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    ~Ref() { if (object) g_object_unref(object); }
    T *get() const { return object; }
    T **out() { return &object; }
};

// For strings the library keeps: the text is copied and nothing is freed. Null becomes the empty
// text.
QString text(const gchar *chars) { return chars ? QString::fromUtf8(chars) : QString(); }

// The text of a string the library hands over to us.
QString taken(gchar *chars)
{
    QString result = text(chars);
    g_free(chars);
    return result;
}

// The D-Bus name of an error a service sent back; empty for any other error.
QString remoteName(const GError *error)
{
    if (!error || !g_dbus_error_is_remote_error(error))
        return {};
    return taken(g_dbus_error_get_remote_error(error));
}

// An error that came from the calendar itself, not from a bus or a service that is gone.
bool answeredByCalendar(const GError *error)
{
    // A local calendar or client error counts as an answer, as does no error at all. A remote
    // error counts only when its D-Bus name lies under the data server's prefix, so a bus timeout
    // or a vanished service gives false, and alive() takes that for a dead backend.
    if (!error || error->domain == E_CAL_CLIENT_ERROR || error->domain == E_CLIENT_ERROR)
        return true;
    return remoteName(error).startsWith(QLatin1String("org.gnome.evolution.dataserver"));
}

// Tells a missing event from a real failure. The error may arrive mapped to the calendar domain or
// still as a raw remote error, so both forms are checked; read(), update() and remove() pass over
// a missing event quietly.
bool isNotFound(const GError *error)
{
    if (g_error_matches(error, E_CAL_CLIENT_ERROR, E_CAL_CLIENT_ERROR_OBJECT_NOT_FOUND))
        return true;
    return remoteName(error).endsWith(QLatin1String("ObjectNotFound"));
}

// The system's zone as libical knows it, or UTC when the system names none or libical has no such
// zone. The result is borrowed from libical's own table and is not released by the callers.
ICalTimezone *localZone()
{
    const QByteArray id = QTimeZone::systemTimeZoneId();
    ICalTimezone *zone = id.isEmpty() ? nullptr : i_cal_timezone_get_builtin_timezone(id.constData());
    return zone ? zone : i_cal_timezone_get_utc_timezone();
}

// Turns a calendar time into a point in time. A UTC time is read as UTC and a time with a zone in
// that zone; a floating time, which has neither, is read as the wall clock of the local zone.
QDateTime instant(ICalTime *time)
{
    ICalTimezone *zone = i_cal_time_is_utc(time) ? i_cal_timezone_get_utc_timezone() : i_cal_time_get_timezone(time);
    if (!zone)
        zone = localZone();
    return QDateTime::fromSecsSinceEpoch(qint64(i_cal_time_as_timet_with_zone(time, zone)));
}

// The value of the first property of that kind, or the empty text when the component has none.
QString propertyText(ICalComponent *component, ICalPropertyKind kind)
{
    ICalProperty *property = i_cal_component_get_first_property(component, kind);
    if (!property)
        return {};
    QString value = taken(i_cal_property_get_value_as_string(property));
    g_object_unref(property);
    return value;
}

// Where the instances of one calendar go while the service hands them over.
struct Collect
{
    QString sourceUID;
    std::optional<QColor> color;
    QList<CalendarEvent> *events = nullptr;
    bool firstOnly = false;
};

// Called by the service once per instance; appends one CalendarEvent to the list in Collect.
// Returning TRUE asks for the next instance, FALSE ends the run. Skipped instances return TRUE, so
// with firstOnly the search goes on until one is really added.
gboolean collectInstance(ICalComponent *component, ICalTime *start, ICalTime *end, gpointer data, GCancellable *,
                         GError **)
{
    auto *collect = static_cast<Collect *>(data);
    if (i_cal_time_is_date(start) || i_cal_component_get_status(component) == I_CAL_STATUS_CANCELLED)
        return TRUE;
    CalendarEvent event;
    QString recurrence;
    // The third part of the id tells the instances of a series apart. An instance with its own
    // RECURRENCE-ID uses that text; another instance of a repeating event gets one made from its
    // start; a single event leaves it empty.
    if (ICalProperty *rid = i_cal_component_get_first_property(component, I_CAL_RECURRENCEID_PROPERTY)) {
        recurrence = taken(i_cal_property_get_value_as_string(rid));
        g_object_unref(rid);
    } else if (e_cal_util_component_has_recurrences(component)) {
        // Put into UTC so the id does not depend on the zone the start was written in: a start at
        // 10:00 in a zone one hour ahead gives a text ending in T090000Z.
        ICalTime *utc = i_cal_time_convert_to_zone(start, i_cal_timezone_get_utc_timezone());
        recurrence = taken(i_cal_time_as_ical_string(utc));
        g_object_unref(utc);
    }
    event.id = CalendarStore::eventID(collect->sourceUID, text(i_cal_component_get_uid(component)), recurrence);
    event.title = text(i_cal_component_get_summary(component));
    event.start = instant(start);
    event.end = instant(end);
    for (ICalProperty *attendee = i_cal_component_get_first_property(component, I_CAL_ATTENDEE_PROPERTY); attendee;) {
        QString name;
        if (ICalParameter *cn = i_cal_property_get_first_parameter(attendee, I_CAL_CN_PARAMETER)) {
            name = text(i_cal_parameter_get_cn(cn));
            g_object_unref(cn);
        }
        // Added even when no name was found, so the list's length stays the number of attendees.
        event.attendees << name;
        g_object_unref(attendee);
        attendee = i_cal_component_get_next_property(component, I_CAL_ATTENDEE_PROPERTY);
    }
    event.color = collect->color;
    event.location = text(i_cal_component_get_location(component));
    event.url = propertyText(component, I_CAL_URL_PROPERTY);
    event.notes = propertyText(component, I_CAL_DESCRIPTION_PROPERTY);
    *collect->events << std::move(event);
    return collect->firstOnly ? FALSE : TRUE;
}

// An event id taken apart again. The last two parts are UTF-8 because the calendar calls take C
// strings; an empty recurrence is passed to them as null.
struct EventKey
{
    QString sourceUID;
    QByteArray uid;
    QByteArray recurrence;
};

// The reverse of CalendarStore::eventID(). A single event's id ends in the separator, so it still
// splits into three pieces with the last one empty. Any other count of pieces, or an empty source
// or event UID, gives nothing, and callers treat that as an unknown event.
std::optional<EventKey> keyOf(const QString &eventID)
{
    const QStringList pieces = eventID.split(CalendarStore::idSeparator);
    if (pieces.size() != 3 || pieces[0].isEmpty() || pieces[1].isEmpty())
        return std::nullopt;
    return EventKey{pieces[0], pieces[1].toUtf8(), pieces[2].toUtf8()};
}

// Writes title, start and end into a component, for both create() and update(); the rest of the
// component stays as it was. Times are cut to whole seconds and written in the given zone, which
// the calendar must already know unless it is UTC.
void fill(ICalComponent *component, const CalendarDraft &draft, ICalTimezone *zone)
{
    i_cal_component_set_summary(component, draft.title.toUtf8().constData());
    ICalTime *start = i_cal_time_new_from_timet_with_zone(time_t(draft.start.toSecsSinceEpoch()), FALSE, zone);
    ICalTime *end = i_cal_time_new_from_timet_with_zone(time_t(draft.end.toSecsSinceEpoch()), FALSE, zone);
    // libical marks a time made in a zone as UTC; it is the zone's wall-clock time.
    i_cal_time_set_timezone(start, zone);
    i_cal_time_set_timezone(end, zone);
    i_cal_component_set_dtstart(component, start);
    i_cal_component_set_dtend(component, end);
    g_object_unref(start);
    g_object_unref(end);
}

} // namespace

// Lets the service's signal handlers, which run wherever GLib dispatches them, reach the store
// while it exists.
struct CalendarStore::Relay
{
    std::mutex lock;
    CalendarStore *store = nullptr;

    // Runs on the thread where GLib dispatches the signal. The lock keeps the store from being
    // torn down between the check and the call, and because the call is queued, noteChange() runs
    // later without the lock held.
    static void post(gpointer data)
    {
        auto *relay = static_cast<std::shared_ptr<Relay> *>(data)->get();
        std::lock_guard<std::mutex> guard(relay->lock);
        if (relay->store)
            QMetaObject::invokeMethod(relay->store, "noteChange", Qt::QueuedConnection);
    }
    static void onSource(ESourceRegistry *, ESource *, gpointer data) { post(data); }
    static void onObjects(ECalClientView *, gpointer, gpointer data) { post(data); }
    // GLib calls this when a handler is disconnected or its object goes away; it frees the pointer
    // that connect() allocated for that one handler.
    static void release(gpointer data, GClosure *) { delete static_cast<std::shared_ptr<Relay> *>(data); }
    // Each handler holds its own shared pointer to the relay, so a signal that arrives after the
    // store is gone still finds a live relay, with a null store in it.
    void connect(gpointer instance, const char *signal, GCallback handler, const std::shared_ptr<Relay> &self)
    {
        g_signal_connect_data(instance, signal, handler, new std::shared_ptr<Relay>(self), &Relay::release, GConnectFlags(0));
    }
};

// The service's objects; touched only by the store's worker thread, one call at a time.
struct CalendarStore::Service
{
    // One opened calendar. The view stays null until watch() starts one; a client opened only for
    // reading or writing has none.
    struct Calendar
    {
        ECalClient *client = nullptr;
        ECalClientView *view = nullptr;
    };

    std::shared_ptr<Relay> relay;
    GDBusConnection *bus = nullptr;
    ESourceRegistry *registry = nullptr;
    // Keyed by source UID. client() removes the entry again when opening fails, so an entry that
    // stays has a client.
    std::map<QString, Calendar> calendars;

    // Views and clients go first, then the registry, then the bus. Disconnecting the registry's
    // handlers before dropping our reference matters because others may still hold the object
    // alive.
    ~Service()
    {
        for (auto &entry : calendars)
            close(entry.second);
        if (registry) {
            g_signal_handlers_disconnect_matched(registry, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                                 reinterpret_cast<gpointer>(&Relay::onSource), nullptr);
            g_object_unref(registry);
        }
        if (bus)
            g_object_unref(bus);
    }

    // Disconnects before stopping the view, so no further notices come from it. The entry is reset
    // at the end, which makes a second call on it harmless.
    static void close(Calendar &calendar)
    {
        if (calendar.view) {
            g_signal_handlers_disconnect_matched(calendar.view, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                                 reinterpret_cast<gpointer>(&Relay::onObjects), nullptr);
            e_cal_client_view_stop(calendar.view, nullptr);
            g_object_unref(calendar.view);
        }
        if (calendar.client)
            g_object_unref(calendar.client);
        calendar = {};
    }

    void drop(const QString &uid)
    {
        auto found = calendars.find(uid);
        if (found != calendars.end()) {
            close(found->second);
            calendars.erase(found);
        }
    }

    // Asks the bus daemon whether the registry's name has an owner. The question goes to the
    // daemon and not to the service, so a hung service cannot hold it up; the wait ends after 5000
    // ms. No reply counts as no.
    bool registryAnswers()
    {
        if (!bus)
            return false;
        ErrorBox error;
        GVariant *reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", "org.gnome.evolution.dataserver.Sources5"), G_VARIANT_TYPE("(b)"),
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, error.out());
        if (!reply)
            return false;
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned;
    }

    // The registry, made again when the one we had stopped answering.
    ESourceRegistry *ensureRegistry(QString &failure)
    {
        ErrorBox error;
        if (!bus && !(bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()))) {
            failure = error.text();
            return nullptr;
        }
        // Checked on each use, so a registry that lost its service is not handed out again. Every
        // public operation of this struct comes through here before it touches a calendar.
        if (registry && registryAnswers())
            return registry;
        if (registry) {
            // Clients and views opened under the old registry are dropped with it. The views are
            // not made again here: watch() has to be called for that.
            for (auto &entry : calendars)
                close(entry.second);
            calendars.clear();
            g_signal_handlers_disconnect_matched(registry, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                                 reinterpret_cast<gpointer>(&Relay::onSource), nullptr);
            g_clear_object(&registry);
        }
        registry = e_source_registry_new_sync(nullptr, error.out());
        if (!registry) {
            failure = error.text();
            return nullptr;
        }
        for (const char *signal : {"source-added", "source-removed", "source-enabled", "source-disabled", "source-changed"})
            relay->connect(registry, signal, G_CALLBACK(&Relay::onSource), relay);
        return registry;
    }

    // The cached client of a source, or a new connection kept in the map. It does not check that a
    // cached client still answers; liveClient() does. The result belongs to the map and is valid
    // until drop(), close() or a new registry.
    ECalClient *client(ESource *source, QString &failure)
    {
        const QString uid = text(e_source_get_uid(source));
        Calendar &calendar = calendars[uid];
        if (calendar.client)
            return calendar.client;
        ErrorBox error;
        EClient *opened = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, connectSeconds, nullptr, error.out());
        if (!opened) {
            // The lookup above inserted an empty entry; it is taken out so that a failed calendar
            // leaves no trace and is tried afresh next time.
            calendars.erase(uid);
            failure = QStringLiteral("%1: %2").arg(text(e_source_get_display_name(source)), error.text());
            return nullptr;
        }
        calendar.client = E_CAL_CLIENT(opened);
        return calendar.client;
    }

    // A round trip to the calendar's backend: false when nothing there answers any more.
    static bool alive(ECalClient *client)
    {
        ErrorBox error;
        ICalComponent *component = nullptr;
        // Asks for an event that is not expected to exist. The usual outcome is therefore an
        // error, and what counts is who sent it: a not-found from the calendar proves that the
        // backend is there.
        if (e_cal_client_get_object_sync(client, "zelk-probe", nullptr, &component, nullptr, error.out())) {
            g_object_unref(component);
            return true;
        }
        return answeredByCalendar(error.error);
    }

    // The client of a source that still answers: a cached one whose backend went away is
    // opened again once.
    ECalClient *liveClient(ESource *source, QString &failure)
    {
        ECalClient *cached = client(source, failure);
        // Returns at once when opening failed, with the reason already in failure, or when the
        // client answers. Only a client that is open but silent goes on to the second try.
        if (!cached || alive(cached))
            return cached;
        drop(text(e_source_get_uid(source)));
        ECalClient *reopened = client(source, failure);
        // A second silence gives up instead of looping. The dead client is dropped as well, so the
        // next call starts with a new connection.
        if (reopened && !alive(reopened)) {
            drop(text(e_source_get_uid(source)));
            failure = Catalog::tr("The calendar %1 does not answer.").arg(text(e_source_get_display_name(source)));
            return nullptr;
        }
        return reopened;
    }

    // The caller owns one reference to each source returned and must release it. Needs a registry,
    // so ensureRegistry() comes first.
    QList<ESource *> enabledCalendars()
    {
        QList<ESource *> sources;
        GList *list = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList *item = list; item; item = item->next)
            sources << E_SOURCE(item->data);
        // Frees only the list's links; the references to the sources pass to the caller.
        g_list_free(list);
        // Sorted by UID so that events of different calendars come back in the same order on each
        // read.
        std::sort(sources.begin(), sources.end(),
                  [](ESource *a, ESource *b) { return qstrcmp(e_source_get_uid(a), e_source_get_uid(b)) < 0; });
        return sources;
    }

    // The calendar's color as set in its source; nothing when it is unset, empty or not a color Qt
    // can parse.
    static std::optional<QColor> colorOf(ESource *source)
    {
        auto *selectable = E_SOURCE_SELECTABLE(e_source_get_extension(source, E_SOURCE_EXTENSION_CALENDAR));
        gchar *color = e_source_selectable_dup_color(selectable);
        std::optional<QColor> result;
        if (color && *color) {
            const QColor parsed(QString::fromUtf8(color));
            if (parsed.isValid())
                result = parsed;
        }
        g_free(color);
        return result;
    }

    // True only when the registry is there, a default calendar is set and that calendar answers a
    // probe. The reason for a no is discarded.
    bool checkAccess()
    {
        QString failure;
        if (!ensureRegistry(failure))
            return false;
        Ref<ESource> source(e_source_registry_ref_default_calendar(registry));
        return source.get() && liveClient(source.get(), failure);
    }

    // First the range over all enabled calendars, then the single ids. A failure in either part
    // returns no events at all, even those already read. Named events are appended without a check
    // against the range, so one that lies in it can appear twice.
    CalendarRead read(const QDateTime &from, const QDateTime &to, const QStringList &ids)
    {
        CalendarRead result;
        QString failure;
        if (!ensureRegistry(failure))
            return {{}, failure};
        // Without a range only the named events are looked up.
        const QList<ESource *> sources = from.isValid() && from < to ? enabledCalendars() : QList<ESource *>();
        // Failures leave this loop by break, not return, because the references to the sources are
        // released just after it.
        for (ESource *source : sources) {
            ECalClient *calendar = liveClient(source, failure);
            if (!calendar) {
                result.failure = failure;
                break;
            }
            QList<CalendarEvent> events;
            // Instances go into a list of this calendar's own and join the result only after the
            // probe below has confirmed the backend.
            Collect collect{text(e_source_get_uid(source)), colorOf(source), &events, false};
            e_cal_client_generate_instances_sync(calendar, time_t(from.toSecsSinceEpoch()), time_t(to.toSecsSinceEpoch()),
                                                 nullptr, &collectInstance, &collect);
            // The instance query reports no failure of its own: a backend that went away meanwhile
            // would read as an empty calendar.
            if (!alive(calendar)) {
                drop(collect.sourceUID);
                result.failure = Catalog::tr("The calendar %1 does not answer.").arg(text(e_source_get_display_name(source)));
                break;
            }
            result.events << events;
        }
        for (ESource *source : sources)
            g_object_unref(source);
        if (result.failure) {
            result.events.clear();
            return result;
        }
        // An id that cannot be split, or whose source is gone or disabled, is skipped and does not
        // fail the read.
        for (const QString &id : ids) {
            const auto key = keyOf(id);
            if (!key)
                continue;
            Ref<ESource> source(e_source_registry_ref_source(registry, key->sourceUID.toUtf8().constData()));
            if (!source.get() || !e_source_get_enabled(source.get()))
                continue;
            ECalClient *calendar = liveClient(source.get(), failure);
            if (!calendar)
                return {{}, failure};
            ErrorBox error;
            ICalComponent *component = nullptr;
            if (!e_cal_client_get_object_sync(calendar, key->uid.constData(),
                                              key->recurrence.isEmpty() ? nullptr : key->recurrence.constData(),
                                              &component, nullptr, error.out())) {
                // A deleted event is left out; any other error discards the whole result.
                if (isNotFound(error.error))
                    continue;
                return {{}, error.text()};
            }
            Collect collect{key->sourceUID, colorOf(source.get()), &result.events, true};
            // The same callback turns the component into an event, so ids and fields come out as
            // in a range read. With firstOnly set it stops after one event; an all-day or
            // cancelled event adds none.
            e_cal_client_generate_instances_for_object_sync(calendar, component, 0, time_t(0x7fffffff), nullptr,
                                                            &collectInstance, &collect);
            g_object_unref(component);
        }
        return result;
    }

    // Exactly one half of the pair is set: the new id on success, the reason on failure.
    std::pair<std::optional<QString>, std::optional<QString>> create(const CalendarDraft &draft)
    {
        QString failure;
        if (!ensureRegistry(failure))
            return {std::nullopt, failure};
        Ref<ESource> source(e_source_registry_ref_default_calendar(registry));
        if (!source.get())
            return {std::nullopt, Catalog::tr("There is no default calendar.")};
        ECalClient *calendar = liveClient(source.get(), failure);
        if (!calendar)
            return {std::nullopt, failure};
        ICalTimezone *zone = localZone();
        ErrorBox error;
        // The event's times refer to their zone by name, so the zone's definition must be in the
        // calendar before the event is. UTC needs no definition.
        if (zone != i_cal_timezone_get_utc_timezone() && !e_cal_client_add_timezone_sync(calendar, zone, nullptr, error.out()))
            return {std::nullopt, error.text()};
        Ref<ICalComponent> component(i_cal_component_new_vevent());
        const QByteArray uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
        i_cal_component_set_uid(component.get(), uid.constData());
        fill(component.get(), draft, zone);
        // The component takes over the property, so it is not released here.
        i_cal_component_take_property(component.get(), i_cal_property_new_url(draft.url.toUtf8().constData()));
        gchar *created = nullptr;
        if (!e_cal_client_create_object_sync(calendar, component.get(), E_CAL_OPERATION_FLAG_NONE, &created, nullptr, error.out()))
            return {std::nullopt, error.text()};
        // The service may store the event under another UID than the one sent; the id is built
        // from the UID it reports, or from ours when it reports none. A new event is single, so
        // its recurrence part is empty.
        const QString id = CalendarStore::eventID(text(e_source_get_uid(source.get())), text(created ? created : uid.constData()), {});
        g_free(created);
        return {id, std::nullopt};
    }

    // The calendar client and component of an event id; nothing (and no failure) when unknown.
    std::optional<QString> withEvent(const QString &eventID, const std::function<std::optional<QString>(ECalClient *, const EventKey &)> &act)
    {
        // Shared by update() and remove(). An id that cannot be split or names an unknown source
        // ends here as success, and act runs only with a client that answered.
        const auto key = keyOf(eventID);
        if (!key)
            return std::nullopt;
        QString failure;
        if (!ensureRegistry(failure))
            return failure;
        Ref<ESource> source(e_source_registry_ref_source(registry, key->sourceUID.toUtf8().constData()));
        if (!source.get())
            return std::nullopt;
        ECalClient *calendar = liveClient(source.get(), failure);
        if (!calendar)
            return failure;
        return act(calendar, *key);
    }

    // Fetches the stored component, changes title and times in it and sends it back, so location,
    // attendees and the other fields survive. The draft's URL is not written. An event that
    // disappears before either call counts as success.
    std::optional<QString> update(const QString &eventID, const CalendarDraft &draft)
    {
        return withEvent(eventID, [&](ECalClient *calendar, const EventKey &key) -> std::optional<QString> {
            ErrorBox error;
            ICalComponent *found = nullptr;
            const char *rid = key.recurrence.isEmpty() ? nullptr : key.recurrence.constData();
            if (!e_cal_client_get_object_sync(calendar, key.uid.constData(), rid, &found, nullptr, error.out()))
                return isNotFound(error.error) ? std::nullopt : std::optional<QString>(error.text());
            Ref<ICalComponent> component(found);
            ICalTimezone *zone = localZone();
            if (zone != i_cal_timezone_get_utc_timezone() && !e_cal_client_add_timezone_sync(calendar, zone, nullptr, error.out()))
                return error.text();
            fill(component.get(), draft, zone);
            // Limited to this one instance: the rest of a series keeps its title and times.
            if (!e_cal_client_modify_object_sync(calendar, component.get(), E_CAL_OBJ_MOD_THIS, E_CAL_OPERATION_FLAG_NONE,
                                                 nullptr, error.out()))
                return isNotFound(error.error) ? std::nullopt : std::optional<QString>(error.text());
            return std::nullopt;
        });
    }

    // Takes out one instance, not the whole series. An event already gone counts as success.
    std::optional<QString> remove(const QString &eventID)
    {
        return withEvent(eventID, [&](ECalClient *calendar, const EventKey &key) -> std::optional<QString> {
            ErrorBox error;
            const char *rid = key.recurrence.isEmpty() ? nullptr : key.recurrence.constData();
            if (!e_cal_client_remove_object_sync(calendar, key.uid.constData(), rid, E_CAL_OBJ_MOD_THIS,
                                                 E_CAL_OPERATION_FLAG_NONE, nullptr, error.out()))
                return isNotFound(error.error) ? std::nullopt : std::optional<QString>(error.text());
            return std::nullopt;
        });
    }

    // Can be called again and again: a calendar that already has a view is only counted, while one
    // that could not be opened before is tried again. A calendar that fails is left out of the
    // count and does not stop the others.
    int watch()
    {
        QString failure;
        if (!ensureRegistry(failure))
            return 0;
        const QList<ESource *> sources = enabledCalendars();
        int watched = 0;
        for (ESource *source : sources) {
            ECalClient *calendar = client(source, failure);
            const QString uid = text(e_source_get_uid(source));
            // Released as soon as the UID is copied, so none of the exits below has to do it.
            g_object_unref(source);
            if (!calendar)
                continue;
            // The entry exists by now, because client() succeeded for the same UID.
            Calendar &entry = calendars[uid];
            if (!entry.view) {
                ErrorBox error;
                ECalClientView *view = nullptr;
                if (!e_cal_client_get_view_sync(calendar, "#t", &view, nullptr, error.out()))
                    continue;
                // Only the notice matters: no initial listing, only the UID of what changed.
                e_cal_client_view_set_flags(view, E_CAL_CLIENT_VIEW_FLAGS_NONE, nullptr);
                GSList fields{const_cast<char *>("UID"), nullptr};
                e_cal_client_view_set_fields_of_interest(view, &fields, nullptr);
                for (const char *signal : {"objects-added", "objects-modified", "objects-removed"})
                    relay->connect(view, signal, G_CALLBACK(&Relay::onObjects), relay);
                e_cal_client_view_start(view, error.out());
                // The view goes into the map only once it has started; otherwise the next call
                // would count a calendar that sends no notices.
                if (error.error) {
                    g_object_unref(view);
                    continue;
                }
                entry.view = view;
            }
            ++watched;
        }
        return watched;
    }
};

// Nothing is contacted here: the bus, registry and calendars are opened by the first call that
// needs them, on the worker thread.
CalendarStore::CalendarStore(QObject *parent)
    : QObject(parent), m_service(std::make_shared<Service>()), m_relay(std::make_shared<Relay>())
{
    m_relay->store = this;
    m_service->relay = m_relay;
    m_pool = new QThreadPool(this);
    // One thread gives the service's objects a single user and runs the calls in the order asked.
    // Without expiry the thread stays, so the objects keep being used from the same one.
    m_pool->setMaxThreadCount(1);
    m_pool->setExpiryTimeout(-1);
    // GLib's type system deadlocks when one thread registers D-Bus connections' type while
    // another, mid-way through a class of its own, waits for it (the keychain's lookups here and
    // the store's thread reaching its bus at once): registered here first, neither waits.
    g_type_ensure(G_TYPE_DBUS_CONNECTION);
}

// Order matters: first the relay is cut off so no signal reaches a dying store, then waiting calls
// are dropped, then the service is released as the pool's last task.
CalendarStore::~CalendarStore()
{
    {
        std::lock_guard<std::mutex> guard(m_relay->lock);
        m_relay->store = nullptr;
    }
    m_pool->clear();
    // The service's objects are let go on the thread that used them.
    m_pool->start([service = std::move(m_service)]() mutable {
        const OnDefaultContext context;
        service.reset();
    });
    // Blocks until the call under way and the release are finished, since both must end before the
    // store's members go.
    m_pool->waitForDone();
}

QString CalendarStore::eventID(const QString &sourceUID, const QString &uid, const QString &recurrenceID)
{
    return sourceUID + idSeparator + uid + idSeparator + recurrenceID;
}

// Folds a burst into one signal: of three notices already waiting, the first queues the emission
// and the other two return at once. Runs on the store's thread, so the flag needs no lock.
void CalendarStore::noteChange()
{
    if (m_changePosted)
        return;
    m_changePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal is sent, so a change noted while receivers run queues a
            // new emission and is not lost.
            m_changePosted = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}

void CalendarStore::checkAccess(std::function<void(bool)> done)
{
    // The task holds its own shared pointer to the service and does not touch the store. The
    // context guard is made first and so outlives the call, covering every object created in it.
    Background::run(this, m_pool, [service = m_service] {
        const OnDefaultContext context;
        return service->checkAccess();
    }, std::move(done));
}

void CalendarStore::read(const QDateTime &from, const QDateTime &to, const QStringList &ids,
                         std::function<void(const CalendarRead &)> done)
{
    // The arguments are captured by value because the task runs after this method has returned.
    Background::run(this, m_pool, [service = m_service, from, to, ids] {
        const OnDefaultContext context;
        return service->read(from, to, ids);
    }, std::move(done));
}

void CalendarStore::create(const CalendarDraft &draft, std::function<void(const std::optional<QString> &, const Failure &)> done)
{
    // The worker hands back one value, so the id and the failure travel as a pair and are split
    // again for the callback.
    Background::run(this, m_pool, [service = m_service, draft] {
        const OnDefaultContext context;
        return service->create(draft);
    },
                    [done = std::move(done)](const std::pair<std::optional<QString>, Failure> &result) {
                        done(result.first, result.second);
                    });
}

void CalendarStore::update(const QString &eventID, const CalendarDraft &draft, std::function<void(const Failure &)> done)
{
    Background::run(this, m_pool, [service = m_service, eventID, draft] {
        const OnDefaultContext context;
        return service->update(eventID, draft);
    }, std::move(done));
}

void CalendarStore::remove(const QString &eventID, std::function<void(const Failure &)> done)
{
    Background::run(this, m_pool, [service = m_service, eventID] {
        const OnDefaultContext context;
        return service->remove(eventID);
    }, std::move(done));
}

void CalendarStore::watch(std::function<void(int)> done)
{
    Background::run(this, m_pool, [service = m_service] {
        const OnDefaultContext context;
        return service->watch();
    },
                    [done = std::move(done)](int watched) {
                        // The callback is optional here, as its default argument is empty, so it
                        // is checked before the call.
                        if (done)
                            done(watched);
                    });
}

} // namespace zelk
