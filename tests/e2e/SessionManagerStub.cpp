// A desktop session manager for the tests, as small as X11's session protocol
// (XSMP, libSM) allows: it listens, prints "SESSION_MANAGER=<address>" for the
// program under test, and on each line read from its standard input ends the
// session of the client that registered ("end any": the client may ask the
// user; "end none": it may not). What happens is printed a line each:
// "registered", "interact", "save-done", "closed". The client is told to die
// once it has saved. Ends when its standard input closes.
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The connection that an "end" line acts on. A later registration replaces an earlier one, and
// null means that no client is registered.
SmsConn g_client = nullptr;
// Open ICE connections, kept up to date by WatchConnection alone; main polls a copy of the list.
std::vector<IceConn> g_connections;

void Say(const char* what) {
    std::printf("%s\n", what);
    // A piped stdout is buffered in blocks, so without the flush a test waiting for a line would
    // not see it yet.
    std::fflush(stdout);
}

// Gives a fresh id even to a client that names a previous one; a return of 0 would tell it that
// its previous id is not valid. Both strings are freed here.
Status RegisterClient(SmsConn conn, SmPointer, char* previousId) {
    char* id = SmsGenerateClientID(conn);
    SmsRegisterClientReply(conn, id);
    std::free(id);
    std::free(previousId);
    g_client = conn;
    Say("registered");
    return 1;
}

void InteractRequest(SmsConn conn, SmPointer, int) {
    Say("interact");
    SmsInteract(conn);
}

// Empty, but it has to be installed: libSM calls it when the message comes. The session goes on
// with SaveYourselfDone.
void InteractDone(SmsConn, SmPointer, Bool) {
}

void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {
}

void SaveYourselfPhase2Request(SmsConn conn, SmPointer) {
    SmsSaveYourselfPhase2(conn);
}

void SaveYourselfDone(SmsConn conn, SmPointer, Bool) {
    Say("save-done");
    SmsDie(conn);
}

void CloseConnection(SmsConn conn, SmPointer, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    // Frees the session connection, so the pointer is only compared afterwards. The ICE connection
    // below it stays open until main fails to read from it.
    SmsCleanUp(conn);
    if (conn == g_client) g_client = nullptr;
    Say("closed");
}

// The callback owns the array and each property in it. Nothing is kept, which is why GetProperties
// answers with none.
void SetProperties(SmsConn, SmPointer, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
    std::free(properties);
}

void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(names);
}

void GetProperties(SmsConn conn, SmPointer) {
    SmsReturnProperties(conn, 0, nullptr);
}

// libSM calls this for a new client. The mask has to name the callbacks filled in, and a nonzero
// return accepts the client.
Status NewClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char** failure) {
    *failure = nullptr;
    std::memset(callbacks, 0, sizeof *callbacks);
    callbacks->register_client.callback = RegisterClient;
    callbacks->interact_request.callback = InteractRequest;
    callbacks->interact_done.callback = InteractDone;
    callbacks->save_yourself_request.callback = SaveYourselfRequest;
    callbacks->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
    callbacks->save_yourself_done.callback = SaveYourselfDone;
    callbacks->close_connection.callback = CloseConnection;
    callbacks->set_properties.callback = SetProperties;
    callbacks->delete_properties.callback = DeleteProperties;
    callbacks->get_properties.callback = GetProperties;
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

// Any client of this user may connect: the test's own editor is the only one
// that is told the address.
Bool AnyHost(char*) {
    return True;
}

// libICE calls this when a connection opens and again when it is being closed, so
// IceCloseConnection in main also shortens g_connections.
void WatchConnection(IceConn conn, IcePointer, Bool opening, IcePointer*) {
    if (opening) {
        g_connections.push_back(conn);
    } else {
        for (auto it = g_connections.begin(); it != g_connections.end(); ++it)
            if (*it == conn) {
                g_connections.erase(it);
                break;
            }
    }
}

}  // namespace

int main() {
    char error[256] = {};
    if (!SmsInitialize("talver-test-session-manager", "1", NewClient, nullptr, AnyHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    // Set before listening, so that no accepted connection is missed.
    IceAddConnectionWatch(WatchConnection, nullptr);
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (!IceListenForConnections(&count, &listeners, sizeof error, error) || count == 0) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    std::string address;
    for (int i = 0; i < count; ++i) {
        IceSetHostBasedAuthProc(listeners[i], AnyHost);
        char* id = IceGetListenConnectionString(listeners[i]);
        // The local socket only: nothing of the test goes over the network.
        if (std::strncmp(id, "local/", 6) == 0) address = id;
        std::free(id);
    }
    if (address.empty()) return 1;
    std::printf("SESSION_MANAGER=%s\n", address.c_str());
    std::fflush(stdout);

    for (;;) {
        // Rebuilt each round: entry 0 is standard input, then come the listeners, then the
        // connections. With two listeners, connection 0 is at index 3.
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (int i = 0; i < count; ++i) fds.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        const std::vector<IceConn> connections = g_connections;
        for (IceConn conn : connections) fds.push_back({IceConnectionNumber(conn), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) continue;

        // Any event counts: a closed pipe may report only a hang-up, and then fgets returns null
        // and ends the loop.
        if (fds[0].revents != 0) {
            char line[64];
            if (!std::fgets(line, sizeof line, stdin)) break;
            // Seven characters are compared, so the newline does not matter; any other line is
            // taken as "end none".
            const bool mayAsk = std::strncmp(line, "end any", 7) == 0;
            if (g_client)
                SmsSaveYourself(g_client, SmSaveBoth, True, mayAsk ? SmInteractStyleAny : SmInteractStyleNone, False);
        }
        for (int i = 0; i < count; ++i) {
            if (fds[1 + static_cast<std::size_t>(i)].revents == 0) continue;
            IceAcceptStatus status;
            IceConn conn = IceAcceptConnection(listeners[i], &status);
            if (conn == nullptr) continue;
            IceConnectStatus state;
            // Reads until the handshake is settled. A read error leaves the state pending, so the
            // connection is closed below.
            while ((state = IceConnectionStatus(conn)) == IceConnectPending)
                if (IceProcessMessages(conn, nullptr, nullptr) == IceProcessMessagesIOError) break;
            if (state != IceConnectAccepted) IceCloseConnection(conn);
        }
        for (std::size_t c = 0; c < connections.size(); ++c) {
            if (fds[1 + static_cast<std::size_t>(count) + c].revents == 0) continue;
            if (IceProcessMessages(connections[c], nullptr, nullptr) == IceProcessMessagesIOError) {
                // Without this, IceCloseConnection could wait for the peer, which is gone, to
                // agree to the shutdown.
                IceSetShutdownNegotiation(connections[c], False);
                IceCloseConnection(connections[c]);
            }
        }
    }
    IceFreeListenObjs(count, listeners);
    return 0;
}
