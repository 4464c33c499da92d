// Load client of cgi_bench.sh: THREADS clients each send GET requests (a new connection per
// request, as browsers' CGI requests cost the same process start either way) for SECONDS
// and count the answers. Usage: cgi_load_client HOST PORT PATH COOKIE THREADS SECONDS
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
#include <thread>
#include <vector>

namespace {

// One request; true when the answer's status line says 200.
bool Request(const sockaddr_in& address, const std::string& request) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size());
  std::string answer;
  char buffer[16384];
  ssize_t n = 0;
  while (ok && (n = read(fd, buffer, sizeof buffer)) > 0) answer.append(buffer, n);
  close(fd);
  return ok && answer.compare(0, 12, "HTTP/1.0 200") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: cgi_load_client HOST PORT PATH COOKIE THREADS SECONDS\n");
    return 2;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(atoi(argv[2])));
  if (inet_pton(AF_INET, argv[1], &address.sin_addr) != 1) return 2;
  std::string request = std::string("GET ") + argv[3] + " HTTP/1.0\r\nHost: " + argv[1] + "\r\n";
  if (argv[4][0] != '\0') request += std::string("Cookie: ") + argv[4] + "\r\n";
  request += "\r\n";
  int threads = atoi(argv[5]);
  double seconds = atof(argv[6]);

  std::atomic<long> requests{0};
  std::atomic<long> failures{0};
  auto start = std::chrono::steady_clock::now();
  auto deadline = start + std::chrono::duration<double>(seconds);
  std::vector<std::thread> clients;
  clients.reserve(threads);
  for (int i = 0; i < threads; ++i) {
    clients.emplace_back([&] {
      while (std::chrono::steady_clock::now() < deadline) {
        if (!Request(address, request)) ++failures;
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
