# The longest tests start first, so that a parallel run does not end waiting
# on one of them started last. Seconds each took under the sanitizers on a
# busy machine (the FolderRecovery ones four times their release times);
# only their order counts. Tests not named here start after them,
# ordered by the run's own timing data once there is some. A name that no
# test has any more is passed over.
set(_pv_costs
  StartupMergeFaults.ProcessKilledAtAnyStepThenNormalStartLosesNothing                       292
  FolderRecovery.ARestoreCutShortIsFinishedOrUndoneBeforeTheOtherCopySaves                   180
  FolderRecovery.AStartupMergeCutShortIsFinishedOrUndoneBeforeTheOtherCopySaves              170
  FolderRecovery.ABackupCutShortLeavesTheDataFolderToTheOtherCopy                            110
  StartupMergeSpace.EveryTableAFaultLeavesUnmergedIsNamed                                    100
  TheaterPrint.SampleTheaterPrintsEverySeatOnStubAndTicket                                   82
  RestoreFaults.EveryStepCutShortLeavesWholeTables                                           70
  JournalWriters.EveryJournalAWriterLeavesIsReadBackAndCarriedOut                            70
  UndoFaults.AnUndoCutShortOrFailingAtAnyCallLosesNothingAndTellsTheTruth                    70
  WinnerDraw.EveryNumberOfALargeRangeIsEquallyLikelyWhateverTheWait                          60
  StartupMergeFaults.FailureAtAnyStepThenNormalStartLosesNothing                             59
  StartupMergeFaults.CrashAtAnyStepThenNormalStartLosesNothing                               57
  SaveFaults.SavingOneLayoutAThousandTimesKeepsTheMemoFileBounded                            56
  DbfLocks.FailedWritesAreReportedNotHidden                                                  47
  SaveFaults.AKillBeforeAnyWriteLeavesTheLayoutWholeOldOrNew                                 46
  ImageLayer.PicturesOverThePixelLimitAreRefusedFromTheirHeader                              45
  ShellDesigners.ADesignerTallerThanTheWorkAreaIsSizedToFitIt                                42
  SeatListBuilder.RefusesJobsPastTheBoundBeforeWritingAnything                               36
  Backup.ABackupCutShortAtAnyStepIsNeverRestoredAsAMixture                                   33
  StartupMergeSpace.TablesLeftUnmergedByAFullDiskAreNamedAndMergedAtTheNextStart             30
  TheaterPrint.PrintModesTwoAndThreeDrawTheirLayers                                          23
  TableTool.RejectsInconsistentSources                                                       20
  CardStory.NewBucketCardWithAStubTextSavedReopenedAndPrinted                                19
  SheetPlan.EveryNumberExactlyOnceAndNoBlankTrailingSheet                                    18
  StockPreview.PicturesPrintTheirDimensionsAndTintTheFirstTicket                             18
  RealDesktop.APictureDraggedFromTheGraphicsManagerLandsOnTheDesignersPicture                17
  Rtf.LongTextIsReadWhole                                                                    17
  PrintEndToEnd.ThroughARealPrintQueueEachJobHoldsItsSheetsNumbersInPlace                    17
  DbfAppendFaults.AnAppendKilledAtAnyWriteLeavesWhatBothReadersShowAlike                     15
  StartupMergeFaults.CrashWhilePuttingBackARefusedTableLosesNothing                          15
  PrintEndToEnd.APdfPageIsTheStocksSheetWithoutLetterOffsets                                 14
  TheaterStory.MezzanineBlockPrintsThirtyTicketsInSeatOrder                                  14
  EveryDialog.NothingIsCutOffOrOverlaps                                                      14
  TwoCopies.ABackupIsOneMomentsSetWhileAnotherCopySaves                                      14
  Storable.AChosenOrDroppedPictureWhosePathTheFileCannotHoldIsCopiedOrRefused                13
  PrintEndToEnd.TenConsecutiveTicketsSpooledMakeOneLetterPdfOfThreeSheets                    13
  PrintSetup.AChosenPrinterThatWasRemovedIsToldAndNoOtherOneIsTaken                          12
  TwoCopies.ASaveDuringTheStartupMergeIsKeptInTheMergedTable                                 12
  NewUserUpdate.QuestionMergeAndTheMergedLayoutOpens                                         12
  StartupLeftovers.TheScratchOfATheaterSetupKilledMidwayGoesAtTheNextStart                   12
  DbfCore.CommaDecimalLocaleStillWritesPoint                                                 12
  TwoCopies.ASaveDuringARestoreLandsWholeInTheRestoredSet                                    11
  PrintFromDialog.AnExistingFileIsReplacedOnlyWhenTheUserAgrees                              11
  AboutAndWeb.CaptionAndAboutBoxShowOneVersion                                               11
  RichTextStory.HeadlineTypedFormattedSavedReopenedAndPrinted                                10
  Backup.AFailedCopySaysWhyAndLeavesNoPartialFile                                            10
  TwoCopies.TheMergeLeavesATableAnotherCopyHasOpenForTheNextStart                            10
)
while(_pv_costs)
  list(POP_FRONT _pv_costs _pv_test _pv_seconds)
  set_tests_properties(${_pv_test} PROPERTIES COST ${_pv_seconds})
endwhile()
