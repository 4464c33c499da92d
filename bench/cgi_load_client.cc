// Load client of the CGI benchmarks: THREADS clients each send GET requests (a new connection
// per request, as browsers' CGI requests cost the same process start either way) for SECONDS
// and count the answers.
// Usage: cgi_load_client [--status CODE] HOST PORT PATH COOKIES THREADS SECONDS [FIRST STEP]
// COOKIES is one cookie pair, or several joined by "|": client i sends the (i mod n)-th, so
// that clients can be different users. With FIRST and STEP, the text "{row}" in PATH becomes
// FIRST + STEP * k in a client's k-th request, so that each client pages forward. With
// --status, an answer counts when its status is CODE (a save answers with a redirect, 302).
// Prints "requests N failures F seconds S rps R".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// One request; true when the answer's status line has the expected status.
bool Request(const sockaddr_in& address, const std::string& request, const std::string& status) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size());
  std::string answer;
  char buffer[16384];
  ssize_t n = 0;
  while (ok && (n = read(fd, buffer, sizeof buffer)) > 0) answer.append(buffer, n);
  close(fd);
  return ok && answer.compare(0, 9, "HTTP/1.0 ") == 0 && answer.compare(9, 3, status) == 0;
}

// The cookie pairs of the COOKIES argument.
std::vector<std::string> SplitCookies(const std::string& cookies) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar; (bar = cookies.find('|', start)) != std::string::npos; start = bar + 1) {
    parts.push_back(cookies.substr(start, bar - start));
  }
  parts.push_back(cookies.substr(start));
  return parts;
}

// The request of PATH with "{row}" replaced by the row.
std::string BuildRequest(const char* host, std::string path, const std::string& cookie, long row) {
  constexpr std::string_view kRow = "{row}";
  size_t at = path.find(kRow);
  if (at != std::string::npos) path.replace(at, kRow.size(), std::to_string(row));
  std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n";
  if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
  return request + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::string status = "200";
  if (argc > 2 && strcmp(argv[1], "--status") == 0) {
    status = argv[2];
    // The other arguments keep their places; argv[0] is not read again.
    argv += 2;
    argc -= 2;
  }
  if ((argc != 7 && argc != 9) || status.size() != 3) {
    fprintf(stderr,
            "usage: cgi_load_client [--status CODE] HOST PORT PATH COOKIES THREADS SECONDS "
            "[FIRST STEP]\n");
    return 2;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(atoi(argv[2])));
  if (inet_pton(AF_INET, argv[1], &address.sin_addr) != 1) return 2;
  const std::vector<std::string> cookies = SplitCookies(argv[4]);
  const long first = argc == 9 ? atol(argv[7]) : 0;
  const long step = argc == 9 ? atol(argv[8]) : 0;
  int threads = atoi(argv[5]);
  double seconds = atof(argv[6]);

  std::atomic<long> requests{0};
  std::atomic<long> failures{0};
  auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::chrono::duration<double>(seconds);
  std::vector<std::thread> clients;
  clients.reserve(threads);
  for (int i = 0; i < threads; ++i) {
    clients.emplace_back([&, i] {
      const std::string& cookie = cookies[static_cast<size_t>(i) % cookies.size()];
      for (long row = first; std::chrono::steady_clock::now() < deadline; row += step) {
        if (!Request(address, BuildRequest(argv[1], argv[3], cookie, row), status)) ++failures;
        ++requests;
      }
    });
  }
  for (std::thread& client : clients) client.join();
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("requests %ld failures %ld seconds %.2f rps %.1f\n", requests.load(), failures.load(),
         elapsed, static_cast<double>(requests.load()) / elapsed);
  return 0;
}
