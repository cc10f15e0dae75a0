// The page around the virtual PC: it shows what the machine's display shows on the canvas, at an
// integer scale that fits the window (graphics modes at 4:3), hands the keys and the mouse the
// programs use to the machine, runs docview (the default) or picshow, a dropped document or
// picture program, and offers the printout for download.
"use strict";

// Everything of the page in a scope of its own: the module's script defines globals (run, among
// them) of its own.
(() => {

const canvas = document.getElementById("screen");
const context = canvas.getContext("2d");
const ui = (id) => document.getElementById(id);
let running = false;
let last = { program: 0, file: "" };
let picture = { width: 720, height: 400, graphics: false };

// Keys the programs use, which the page keeps from the browser (scrolling, find, its menu).
const takenKeys = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "PageUp",
  "PageDown", "Home", "End", "Insert", "Delete", "Escape", "Enter", "Tab", "Backspace",
  "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"]);

const Module = (window.Module = {
  wake: null,
  // Called by the browser host whenever the picture changed.
  showImage(rgba, width, height, graphics) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    picture = { width, height, graphics };
    context.putImageData(new ImageData(new Uint8ClampedArray(rgba), width, height), 0, 0);
    fit();
    // For the page's tests: how many pictures, the first one's time since the page's start,
    // and the last one's.
    Module.framesDrawn = (Module.framesDrawn || 0) + 1;
    Module.lastFrameAt = performance.now();
    if (Module.firstFrameAt === undefined) Module.firstFrameAt = Module.lastFrameAt;
  },
  onRuntimeInitialized() {
    Module.FS.mkdir("/print");
    Module.FS.mkdir("/drop");
    runProgram(0, "");
  },
});

// An integer scale that fits the window; a graphics mode fills a 4:3 screen of 640x480 dots.
function fit() {
  const shown = picture.graphics ? { w: 640, h: 480 } : { w: picture.width, h: picture.height };
  const scale = Math.max(1, Math.floor(Math.min((window.innerWidth - 16) / shown.w,
    (window.innerHeight - 60) / shown.h)));
  canvas.style.width = shown.w * scale + "px";
  canvas.style.height = shown.h * scale + "px";
}
window.addEventListener("resize", fit);

function wake() {
  if (Module.wake) Module.wake();
}

async function runProgram(program, file) {
  if (running) return;
  running = true;
  last = { program, file };
  ui("ended").hidden = ui("again").hidden = true;
  canvas.focus();
  // ?adapter=ega (cga, mcga, hercules, mda, vga) runs the programs on another display adapter.
  const adapter = new URLSearchParams(location.search).get("adapter") || "vga";
  const code = await Module.ccall("web_run", "number", ["number", "string", "string"],
    [program, file, adapter], { async: true });
  running = false;
  const fault = Module.UTF8ToString(Module._web_fault());
  ui("ended").textContent = code < 0 ? "not run: " + fault : "the program ended with exit code " + code;
  ui("ended").hidden = ui("again").hidden = false;
  offerPrintout();
}

function offerPrintout() {
  try {
    const bytes = Module.FS.readFile("/print/LPT1.PRN");
    const link = ui("printout");
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.hidden = false;
  } catch (e) {
    // nothing printed yet
  }
}

canvas.addEventListener("keydown", (event) => {
  if (!running) return;
  Module.lastKeyAt = performance.now();
  // Straight into the module, not through ccall: the program is paused in its wait, and ccall
  // would tie this call to that wait's end.
  Module.stringToUTF8(event.key, Module._web_key_name(), 32);
  const taken = Module._web_key(event.shiftKey, event.altKey, event.ctrlKey);
  if (taken && (takenKeys.has(event.key) || event.key.length === 1 || event.ctrlKey)) {
    event.preventDefault();
  }
  wake();
  if (event.key === "F7") setTimeout(offerPrintout, 500);
});

// The cell under the pointer, 0-based, and the buttons held as the PC mouse counts them.
function cellOf(event) {
  const box = canvas.getBoundingClientRect();
  const column = Math.floor((event.clientX - box.left) / box.width * 80);
  const row = Math.floor((event.clientY - box.top) / box.height * 25);
  return [Math.max(0, Math.min(79, column)), Math.max(0, Math.min(24, row))];
}
function pcButtons(buttons) {
  return (buttons & 1) | ((buttons & 2) ? 2 : 0) | ((buttons & 4) ? 4 : 0);
}
for (const type of ["mousedown", "mouseup", "mousemove"]) {
  canvas.addEventListener(type, (event) => {
    if (!running) return;
    const [column, row] = cellOf(event);
    Module._web_mouse(column, row, pcButtons(event.buttons));
    wake();
  });
}
canvas.addEventListener("contextmenu", (event) => event.preventDefault());
canvas.addEventListener("wheel", (event) => {
  if (!running) return;
  event.preventDefault();
  Module._web_wheel(event.deltaY < 0 ? -1 : 1);
  wake();
}, { passive: false });

// A dropped or chosen file: a picture program (MZ) runs in picshow, anything else in docview.
async function takeFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const path = "/drop/" + file.name.replace(/[^A-Za-z0-9._-]/g, "_");
  Module.FS.writeFile(path, bytes);
  const isProgram = bytes.length >= 2 && bytes[0] === 0x4d && bytes[1] === 0x5a;
  if (!running) runProgram(isProgram ? 1 : 0, path);
}
ui("file").addEventListener("change", (event) => {
  if (event.target.files.length) takeFile(event.target.files[0]);
});
document.addEventListener("dragover", (event) => event.preventDefault());
document.addEventListener("drop", (event) => {
  event.preventDefault();
  if (event.dataTransfer.files.length) takeFile(event.dataTransfer.files[0]);
});
ui("docview").addEventListener("click", () => runProgram(0, ""));
ui("picshow").addEventListener("click", () => runProgram(1, ""));
ui("again").addEventListener("click", () => runProgram(last.program, last.file));
})();
