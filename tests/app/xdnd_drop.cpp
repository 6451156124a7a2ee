// Drops files on whatever X window lies at a point of the screen, the way a Linux file manager
// does, through the XDND protocol: the source announces text/uri-list, moves to the point, hands
// the list over when the target asks for it, and drops once the target accepts.
//   xdnd_drop <result file> <x> <y> <file URI>...
// The result, also the exit code: 0 when the target finished the drop, 2 when it refused it, 1
// on any other failure (no X display, no drop-aware window at the point, no answer within 20 s).
// It is written to the result file as well, once all is over, since a Windows program that
// starts this one under Wine cannot wait for it. Runs on the build machine: the tests under
// Wine start it to drive Wine's own drag-and-drop support.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Atoms {
  Atom aware, enter, position, status, drop, finished, leave, selection, copy, uri_list, targets;
  explicit Atoms(Display* display)
      : aware(XInternAtom(display, "XdndAware", False)),
        enter(XInternAtom(display, "XdndEnter", False)),
        position(XInternAtom(display, "XdndPosition", False)),
        status(XInternAtom(display, "XdndStatus", False)),
        drop(XInternAtom(display, "XdndDrop", False)),
        finished(XInternAtom(display, "XdndFinished", False)),
        leave(XInternAtom(display, "XdndLeave", False)),
        selection(XInternAtom(display, "XdndSelection", False)),
        copy(XInternAtom(display, "XdndActionCopy", False)),
        uri_list(XInternAtom(display, "text/uri-list", False)),
        targets(XInternAtom(display, "TARGETS", False)) {}
};

// The XDND version a window speaks, 0 when it takes no drops.
long aware_version(Display* display, const Atoms& atoms, Window window) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long version = 0;
  if (XGetWindowProperty(display, window, atoms.aware, 0, 1, False, XA_ATOM, &type, &format, &count,
                         &after, &data) == Success &&
      data && count == 1 && format == 32)
    version = static_cast<long>(*reinterpret_cast<Atom*>(data));
  if (data)
    XFree(data);
  return version;
}

// The outermost drop-aware window under the point, looking down from the root.
Window target_at(Display* display, const Atoms& atoms, int x, int y, long* version) {
  const Window root = DefaultRootWindow(display);
  Window window = root;
  for (int depth = 0; depth < 64; ++depth) {
    if (window != root && (*version = aware_version(display, atoms, window)) > 0)
      return window;
    int local_x = 0, local_y = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, root, window, x, y, &local_x, &local_y, &child) ||
        child == None)
      return None;
    window = child;
  }
  return None;
}

void send_message(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3,
                  long l4) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = target;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  XSendEvent(display, target, False, NoEventMask, &event);
  XFlush(display);
}

// Answers a request for the dragged data: the URI list, or the list of what can be had.
void answer(Display* display, const Atoms& atoms, const XSelectionRequestEvent& request,
            const std::string& uris) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = request.property != None ? request.property : request.target;
  if (request.target == atoms.uri_list) {
    XChangeProperty(display, request.requestor, reply.xselection.property, atoms.uri_list, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(uris.data()),
                    static_cast<int>(uris.size()));
  } else if (request.target == atoms.targets) {
    const Atom offered[] = {atoms.targets, atoms.uri_list};
    XChangeProperty(display, request.requestor, reply.xselection.property, XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(offered), 2);
  } else {
    reply.xselection.property = None;
  }
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

bool wait_for_event(Display* display, std::chrono::steady_clock::time_point deadline) {
  while (!XPending(display)) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero())
      return false;
    const int connection = ConnectionNumber(display);
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(connection, &readable);
    timeval wait{0, 50000};
    select(connection + 1, &readable, nullptr, nullptr, &wait);
  }
  return true;
}

// Written under another name and renamed, so that a reader never sees half a result.
int report(const std::string& result_file, int result) {
  const std::string partial = result_file + ".partial";
  if (std::FILE* out = std::fopen(partial.c_str(), "w")) {
    std::fprintf(out, "%d\n", result);
    std::fclose(out);
    std::rename(partial.c_str(), result_file.c_str());
  }
  return result;
}

int drop(int x, int y, const std::string& uris);

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: xdnd_drop <result file> <x> <y> <file URI>...\n");
    return 1;
  }
  std::string uris;
  for (int i = 4; i < argc; ++i)
    uris += std::string(argv[i]) + "\r\n";
  return report(argv[1], drop(std::atoi(argv[2]), std::atoi(argv[3]), uris));
}

namespace {

int drop(int x, int y, const std::string& uris) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "xdnd_drop: no X display\n");
    return 1;
  }
  const Atoms atoms(display);
  long version = 0;
  const Window target = target_at(display, atoms, x, y, &version);
  if (target == None) {
    std::fprintf(stderr, "xdnd_drop: no window at %d,%d takes drops\n", x, y);
    XCloseDisplay(display);
    return 1;
  }
  const Window source =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display, atoms.selection, source, CurrentTime);
  const long speak = version < 5 ? version : 5;
  send_message(display, target, atoms.enter, static_cast<long>(source), speak << 24,
               static_cast<long>(atoms.uri_list), 0, 0);
  send_message(display, target, atoms.position, static_cast<long>(source), 0, (x << 16) | y,
               CurrentTime, static_cast<long>(atoms.copy));

  int result = 1;
  bool dropped = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (wait_for_event(display, deadline)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == SelectionRequest) {
      answer(display, atoms, event.xselectionrequest, uris);
    } else if (event.type == ClientMessage && event.xclient.message_type == atoms.status &&
               !dropped) {
      if (!(event.xclient.data.l[1] & 1)) {
        send_message(display, target, atoms.leave, static_cast<long>(source), 0, 0, 0, 0);
        result = 2;
        break;
      }
      send_message(display, target, atoms.drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
      result = 0;
      break;
    }
  }
  if (result == 1)
    std::fprintf(stderr, "xdnd_drop: the target did not finish the drop\n");
  XDestroyWindow(display, source);
  XCloseDisplay(display);
  return result;
}

}  // namespace
